#include "CanvasDispatch.h"
#include "base/Result.h"

#include "Arguments.h"

namespace glasspane {

using tv::com::HResult;
using tv::com::Variant;
using Table = tv::com::DispatchTable<CanvasDispatch>;
using Arguments = std::span<Variant>;

namespace {

    // Runs work on the box, or fails when the box is gone.
    template<class Work> Table::Result onBox(CanvasDispatch& self, Work work)
    {
        // The pointer comes from a QPointer, which turns null once the box is destroyed. It is
        // therefore fetched anew for each call and must not be kept between calls.
        InnerPictureBox* box = self.box();
        if (!box)
            return std::unexpected(tv::com::E_UNEXPECTED);
        return work(*box);
    }

    [[nodiscard]] tv::base::Result<tv::forms::LineShape, HResult> lineShapeOf(const Variant& argument)
    {
        if (argument.isMissing() || argument.isEmpty())
            return tv::forms::LineShape::Line;
        if (argument.type() == Variant::Type::Text) {
            const QString text = argument.toText().value_or(QString()).trimmed().toUpper();
            if (text.isEmpty())
                return tv::forms::LineShape::Line;
            if (text == u"B")
                return tv::forms::LineShape::Box;
            if (text == u"BF")
                return tv::forms::LineShape::FilledBox;
            return std::unexpected(tv::com::E_INVALIDARG);
        }
        auto value = TV_TRY(argument.toI2());
        if (value < 0 || value > 2)
            return std::unexpected(tv::com::E_INVALIDARG);
        return static_cast<tv::forms::LineShape>(value);
    }

    // A property of the box as a single-precision number.
    Table::Member singleProperty(QString name, tv::com::DISPID id, float (tv::forms::PictureBox::*get)() const,
        void (tv::forms::PictureBox::*set)(float))
    {
        // The two member pointers are captured by value, so the handlers stay usable after this
        // function returns and can serve whichever CanvasDispatch is passed in as self.
        return Table::property(
            std::move(name), id,
            [get](CanvasDispatch& self) {
                return onBox(self, [get](InnerPictureBox& box) -> Table::Result { return Variant((box.*get)()); });
            },
            [set](CanvasDispatch& self, const Variant& value) -> HResult {
                // The value is converted before the box is looked up. With an unusable value and a
                // vanished box, the caller therefore gets the conversion error rather than
                // E_UNEXPECTED.
                auto number = value.toR4();
                if (!number)
                    return number.error();
                InnerPictureBox* box = self.box();
                if (!box)
                    return tv::com::E_UNEXPECTED;
                (box->*set)(*number);
                return tv::com::S_OK;
            });
    }

    // Like singleProperty, but colours travel as signed 32-bit numbers in both directions. A
    // colour with the top bit set shows up negative: 0x80000005 is read as -2147483643, and
    // assigning that number casts back to the same bits.
    Table::Member colourProperty(QString name, tv::com::DISPID id,
        tv::forms::OleColor (tv::forms::PictureBox::*get)() const,
        void (tv::forms::PictureBox::*set)(tv::forms::OleColor))
    {
        return Table::property(
            std::move(name), id,
            [get](CanvasDispatch& self) {
                return onBox(self, [get](InnerPictureBox& box) -> Table::Result {
                    return Variant(static_cast<std::int32_t>((box.*get)()));
                });
            },
            [set](CanvasDispatch& self, const Variant& value) -> HResult {
                auto colour = value.toI4();
                if (!colour)
                    return colour.error();
                InnerPictureBox* box = self.box();
                if (!box)
                    return tv::com::E_UNEXPECTED;
                (box->*set)(static_cast<tv::forms::OleColor>(*colour));
                return tv::com::S_OK;
            });
    }

} // namespace

CanvasDispatch::CanvasDispatch(InnerPictureBox* box)
    : m_box(box)
{
}

const tv::com::DispatchTable<CanvasDispatch>& CanvasDispatch::dispatchTable() const
{
    static const Table table {
        Table::method(QStringLiteral("Cls"), 1, 0, 0,
            [](CanvasDispatch& self, Arguments) {
                return onBox(self, [](InnerPictureBox& box) -> Table::Result {
                    box.Cls();
                    return Variant();
                });
            }),
        Table::method(QStringLiteral("PSet"), 2, 2, 3,
            [](CanvasDispatch& self, Arguments arguments) {
                return onBox(self, [&](InnerPictureBox& box) -> Table::Result {
                    auto x = arguments[0].toR4();
                    auto y = arguments[1].toR4();
                    auto colour = optionalLong(arguments[2]);
                    if (!x || !y || !colour)
                        return std::unexpected(!x ? x.error() : !y ? y.error() : colour.error());
                    box.PSet(*x, *y, *colour);
                    return Variant();
                });
            }),
        // Line x1, y1, x2, y2 [, colour] [, "B" | "BF"]
        Table::method(QStringLiteral("Line"), 3, 4, 6,
            [](CanvasDispatch& self, Arguments arguments) {
                return onBox(self, [&](InnerPictureBox& box) -> Table::Result {
                    float corners[4];
                    for (int i = 0; i < 4; ++i) {
                        corners[i] = TV_TRY(arguments[static_cast<std::size_t>(i)].toR4());
                    }
                    auto colour = TV_TRY(optionalLong(arguments[4]));
                    auto shape = TV_TRY(lineShapeOf(arguments[5]));
                    box.Line(corners[0], corners[1], corners[2], corners[3], colour, shape);
                    return Variant();
                });
            }),
        // Circle x, y, radius [, colour, start, end, aspect]
        Table::method(QStringLiteral("Circle"), 4, 3, 7,
            [](CanvasDispatch& self, Arguments arguments) {
                return onBox(self, [&](InnerPictureBox& box) -> Table::Result {
                    float centre[3];
                    for (int i = 0; i < 3; ++i) {
                        centre[i] = TV_TRY(arguments[static_cast<std::size_t>(i)].toR4());
                    }
                    auto colour = optionalLong(arguments[3]);
                    auto start = optionalSingle(arguments[4]);
                    auto end = optionalSingle(arguments[5]);
                    auto aspect = optionalSingle(arguments[6]);
                    if (!colour)
                        return std::unexpected(colour.error());
                    if (!start || !end || !aspect)
                        return std::unexpected(!start ? start.error() : !end ? end.error() : aspect.error());
                    box.Circle(centre[0], centre[1], centre[2], *colour, *start, *end, *aspect);
                    return Variant();
                });
            }),
        Table::method(QStringLiteral("Print"), 5, 0, 1,
            [](CanvasDispatch& self, Arguments arguments) {
                return onBox(self, [&](InnerPictureBox& box) -> Table::Result {
                    QString text;
                    if (!arguments[0].isMissing()) {
                        text = TV_TRY(arguments[0].toText());
                    }
                    box.Print(text);
                    return Variant();
                });
            }),
        Table::method(QStringLiteral("PaintPicture"), 6, 3, 10,
            [](CanvasDispatch& self, Arguments arguments) {
                return onBox(self, [&](InnerPictureBox& box) -> Table::Result {
                    auto picture = arguments[0].toPicture();
                    auto x1 = arguments[1].toR4();
                    auto y1 = arguments[2].toR4();
                    if (!picture)
                        return std::unexpected(picture.error());
                    if (!x1 || !y1)
                        return std::unexpected(!x1 ? x1.error() : y1.error());
                    std::optional<float> sizes[6];
                    for (int i = 0; i < 6; ++i) {
                        sizes[i] = TV_TRY(optionalSingle(arguments[static_cast<std::size_t>(3 + i)]));
                    }
                    auto opcode = TV_TRY(optionalLong(arguments[9]));
                    box.PaintPicture(
                        *picture, *x1, *y1, sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5], opcode);
                    return Variant();
                });
            }),
        Table::method(QStringLiteral("Point"), 7, 2, 2,
            [](CanvasDispatch& self, Arguments arguments) {
                return onBox(self, [&](InnerPictureBox& box) -> Table::Result {
                    auto x = arguments[0].toR4();
                    auto y = arguments[1].toR4();
                    if (!x || !y)
                        return std::unexpected(!x ? x.error() : y.error());
                    return Variant(box.Point(*x, *y));
                });
            }),
        Table::method(QStringLiteral("TextWidth"), 8, 1, 1,
            [](CanvasDispatch& self, Arguments arguments) {
                return onBox(self, [&](InnerPictureBox& box) -> Table::Result {
                    auto text = TV_TRY(arguments[0].toText());
                    return Variant(box.TextWidth(text));
                });
            }),
        Table::method(QStringLiteral("TextHeight"), 9, 1, 1,
            [](CanvasDispatch& self, Arguments arguments) {
                return onBox(self, [&](InnerPictureBox& box) -> Table::Result {
                    auto text = TV_TRY(arguments[0].toText());
                    return Variant(box.TextHeight(text));
                });
            }),
        Table::method(QStringLiteral("Refresh"), 10, 0, 0,
            [](CanvasDispatch& self, Arguments) {
                return onBox(self, [](InnerPictureBox& box) -> Table::Result {
                    box.Refresh();
                    return Variant();
                });
            }),
        singleProperty(
            QStringLiteral("CurrentX"), 11, &tv::forms::PictureBox::CurrentX, &tv::forms::PictureBox::setCurrentX),
        singleProperty(
            QStringLiteral("CurrentY"), 12, &tv::forms::PictureBox::CurrentY, &tv::forms::PictureBox::setCurrentY),
        colourProperty(
            QStringLiteral("ForeColor"), 13, &tv::forms::PictureBox::ForeColor, &tv::forms::PictureBox::setForeColor),
        colourProperty(
            QStringLiteral("FillColor"), 14, &tv::forms::PictureBox::FillColor, &tv::forms::PictureBox::setFillColor),
        Table::property(QStringLiteral("ScaleWidth"), 15,
            [](CanvasDispatch& self) {
                return onBox(self, [](InnerPictureBox& box) -> Table::Result { return Variant(box.ScaleWidth()); });
            }),
        Table::property(QStringLiteral("ScaleHeight"), 16,
            [](CanvasDispatch& self) {
                return onBox(self, [](InnerPictureBox& box) -> Table::Result { return Variant(box.ScaleHeight()); });
            }),
        Table::property(QStringLiteral("hDC"), 17,
            [](CanvasDispatch& self) {
                return onBox(self, [](InnerPictureBox& box) -> Table::Result { return Variant(box.hDC()); });
            }),
    };
    return table;
}

} // namespace glasspane
