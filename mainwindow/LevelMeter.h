// The input level on the main window's skin: the holes of the microphone grille light up from
// left to right with the peak level of the recording's loudest channel, green, then amber, then
// red near full scale, and the rightmost holes glow red while a clipping mark holds. It is a
// progress bar to a screen reader ("Input level", its value in whole dBFS, its description the
// same in words with the clipping mark), passes presses on to the skin under it, and is painted
// only when what it shows has changed, never synchronously.
#pragma once

#include <QWidget>

namespace tonvale {

class LevelMeter : public QWidget {
    Q_OBJECT

public:
    explicit LevelMeter(QWidget* skin);

    // `dbfs` is -infinity for silence.
    void showLevel(double dbfs, bool clipping);
    // The level a screen reader reads, in whole dBFS from floorDb to 0.
    int value() const { return m_value; }

    // Where it lies on the skin, in window pixels: over the grille under the name.
    static constexpr QRect place { 9, 196, 48, 23 };
    // The quietest level it shows.
    static constexpr int floorDb = -60;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // How many of the grille's columns are lit.
    int litColumns() const;

    double m_dbfs;
    bool m_clipping = false;
    int m_value = floorDb;
};

} // namespace tonvale
