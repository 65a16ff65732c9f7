// The ready-made host site: its extender moves the control's surface in container units.
#include "com/DispatchTable.h"
#include "com/HostSite.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tv::com;

namespace {

// Places a bare widget on a form through a host site and checks that the extender translates
// between container units and pixels, at 15 units per pixel on both axes. The control does almost
// nothing itself: it supplies the surface that the extender reads and moves. The test holds the
// control's owning pointer, and dropping it at the end shows how the extender behaves once the
// control is gone.
class Pane final : public Control {
public:
    explicit Pane(QWidget* parent)
        : m_surface(new QWidget(parent))
    {
        // At 15 units per pixel, this position reads back as Left 9 * 15 = 135 and Top 8 * 15 =
        // 120.
        m_surface->setGeometry(9, 8, 25, 25);
    }
    HResult SetSite(std::shared_ptr<ControlSite>) override { return S_OK; }
    HResult InitNew() override { return S_OK; }
    HResult Load(PropertyBag&) override { return S_OK; }
    HResult Save(PropertyBag&) override { return S_OK; }
    QWidget* surface() override { return m_surface; }
    // The control offers no members of its own, so Left, Top, Width and Move must be answered by
    // the extender.
    DispatchPtr dispatch() override { return nullptr; }

private:
    // Owned by its Qt parent, not by Pane, so there is no destructor to delete it.
    QWidget* m_surface;
};

} // namespace

TEST(HostSite, ExtenderWorksInContainerUnitsAndMovesTheSurface)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = { name, nullptr };
    // Has to exist before the first QWidget is created, and argc and argv must live as long as it
    // does.
    QApplication application(argc, argv);
    QWidget form;
    auto site = std::make_shared<HostSite>(&form, tv::gdi::Font {}, 15.0, 15.0);
    auto pane = std::make_shared<Pane>(&form);
    site->setControl(pane);
    DispatchPtr extender = site->extender();
    ASSERT_TRUE(extender);

    EXPECT_EQ(getProperty(*extender, u"left"_qs).value().toR8().value(), 135.0);
    EXPECT_EQ(getProperty(*extender, u"Top"_qs).value().toR8().value(), 120.0);

    // 300 / 15 = 20 and 450 / 15 = 30. Width and height are left out and keep their 25 pixels.
    Variant to[] = { Variant(300.0), Variant(450.0) };
    ASSERT_TRUE(callMethod(*extender, u"Move"_qs, to).has_value());
    EXPECT_EQ(pane->surface()->geometry(), QRect(20, 30, 25, 25));

    // A bad argument moves nothing.
    Variant bad[] = { Variant(600.0), Variant(u"up") };
    // The first argument is valid and alone would mean x = 40. That x stays at 20 shows the
    // arguments are checked before anything moves.
    EXPECT_EQ(callMethod(*extender, u"Move"_qs, bad).error(), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(pane->surface()->pos(), QPoint(20, 30));

    EXPECT_EQ(putProperty(*extender, u"Width"_qs, Variant(std::int16_t { 750 })), S_OK);
    EXPECT_EQ(pane->surface()->width(), 50);

    QStringList changed;
    site->onPropertyChanged = [&](const QString& property) { changed << property; };
    site->propertyChanged(u"Picture"_qs);
    EXPECT_EQ(changed, QStringList { u"Picture"_qs });
    // The moves and the resize above do not count as property changes; just the one explicit
    // notification does.
    EXPECT_EQ(site->changeCount(), 1);

    // Without its control the extender fails cleanly instead of touching a dead widget.
    pane.reset();
    EXPECT_EQ(getProperty(*extender, u"Left"_qs).error(), E_UNEXPECTED);
}
