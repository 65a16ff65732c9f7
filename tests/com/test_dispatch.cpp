// Late-bound calls through a dispatch table: ids by name, access and argument checks, errors by
// value, by-reference event arguments, interface queries and class factories.
#include "com/ClassFactory.h"
#include "com/DispatchTable.h"

#include <gtest/gtest.h>

using namespace tv::com;

namespace {

// Drives an object's members by id and by name, the way a late-bound host would. One static table
// maps ids and names to handlers, and the tests reach it either through Invoke, which answers with
// a result code, or through helpers such as callMethod and getProperty, which resolve a name
// first. The dispatch tests each build a fresh Sample, so no state passes between them. The last
// two tests leave the table's rules aside: one checks that an event sink can write back into the
// caller's arguments, the other how factories and interface queries share ownership.
constexpr DISPID idCount = 0x68030000;
constexpr DISPID idName = 0x68030001;
constexpr DISPID idFont = -512;
constexpr DISPID idHwnd = 0x68030019;
constexpr DISPID idAdd = 0x60030043;
constexpr DISPID idForward = 0x60030044;

// The members are chosen to cover the access combinations: Count and Name can be read and let,
// Font can be read and set but not let, hwnd can only be read, Add has an optional third argument,
// and Forward fails every time.
class Sample : public TableDispatch<Sample> {
public:
    std::int16_t count { 0 };
    QString name;
    tv::gdi::Font font;
    // Three states: -1 until Add runs, then 1 if its third argument was Missing or 0 if one was
    // given.
    int lastOptionalMissing { -1 };

protected:
    const DispatchTable<Sample>& dispatchTable() const override
    {
        using T = DispatchTable<Sample>;
        // Built on the first call and shared by all Sample objects, so the handlers capture
        // nothing and get the instance as a parameter.
        static const T table {
            T::property(
                u"Count"_qs, idCount, [](Sample& s) -> T::Result { return Variant(s.count); },
                [](Sample& s, const Variant& v) {
                    // The conversion must succeed before count is touched. 40000 does not fit in
                    // 16 bits, so the overflow error is returned and the old count stays.
                    auto narrowed = v.toI2();
                    if (!narrowed)
                        return narrowed.error();
                    s.count = *narrowed;
                    return S_OK;
                }),
            T::property(
                u"Name"_qs, idName, [](Sample& s) -> T::Result { return Variant(s.name); },
                [](Sample& s, const Variant& v) {
                    // Unlike Count, a value that has no text form is not refused: the name becomes
                    // empty and the put still succeeds.
                    s.name = v.toText().value_or(QString());
                    return S_OK;
                }),
            T::property(
                u"Font"_qs, idFont, [](Sample& s) -> T::Result { return Variant(s.font); }, {},
                [](Sample& s, const Variant& v) {
                    // This is the set handler; the empty braces before it stand in the let
                    // position. That is why a plain PROPERTYPUT on Font ends in
                    // DISP_E_MEMBERNOTFOUND while PROPERTYPUTREF arrives here.
                    auto font = v.toFont();
                    if (!font)
                        return font.error();
                    s.font = *font;
                    return S_OK;
                }),
            T::property(u"hwnd"_qs, idHwnd, [](Sample&) -> T::Result { return Variant(7); }),
            T::method(u"Add"_qs, idAdd, 2, 3,
                [](Sample& s, std::span<Variant> args) -> T::Result {
                    // Indexing args[2] without a size check relies on the table filling an omitted
                    // optional argument with Missing, up to the declared maximum of 3.
                    s.lastOptionalMissing = args[2].isMissing();
                    auto a = args[0].toI4();
                    auto b = args[1].toI4();
                    // If both conversions fail, the error of the first argument is the one
                    // reported.
                    if (!a || !b)
                        return std::unexpected(!a ? a.error() : b.error());
                    return Variant(*a + *b);
                }),
            T::method(u"Forward"_qs, idForward, 0, 0,
                [](Sample&, std::span<Variant>) -> T::Result { return std::unexpected(E_ACCESSDENIED); }),
        };
        return table;
    }
};

} // namespace

TEST(Dispatch, NamesAreMatchedWithoutRegardToCase)
{
    auto sample = std::make_shared<Sample>();
    EXPECT_EQ(idOfName(*sample, u"COUNT"_qs).value(), idCount);
    EXPECT_EQ(idOfName(*sample, u"paintpicture"_qs).error(), DISP_E_UNKNOWNNAME);

    const QString names[] = { u"name"_qs, u"nope"_qs, u"HWND"_qs };
    DISPID ids[3] {};
    // One unknown name fails the call as a whole but does not stop it: the bad entry gets
    // DISPID_UNKNOWN, and the name after it is still resolved.
    EXPECT_EQ(sample->GetIDsOfNames(names, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], idName);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(ids[2], idHwnd);
}

// One row of the error table. The text in what also becomes the test's name, so it has to stay
// unique once punctuation is replaced.
struct InvokeCase {
    const char* what;
    DISPID id;
    std::uint16_t flags;
    std::vector<Variant> arguments;
    HResult expected;
};

class DispatchErrors : public ::testing::TestWithParam<InvokeCase> { };

TEST_P(DispatchErrors, ComeBackByValueAndChangeNothing)
{
    auto sample = std::make_shared<Sample>();
    // Starts from a value other than the default 0, so that both a stray write and a reset would
    // show up in the last check.
    sample->count = 3;
    // GetParam returns a const reference; the copy gives Invoke an argument list it may modify.
    InvokeCase c = GetParam();
    Variant result;
    EXPECT_EQ(sample->Invoke(c.id, c.flags, c.arguments, &result, nullptr), c.expected);
    EXPECT_EQ(sample->count, 3);
}

// The rows separate the kinds of refusal. A missing id or a wrong kind of access gives
// DISP_E_MEMBERNOTFOUND, and a wrong number of values gives DISP_E_BADPARAMCOUNT: Add takes 2 to
// 3, so 1 and 4 both fail. Missing in a required place has its own code. Conversion errors from a
// handler come back unchanged, whereas Forward's E_ACCESSDENIED is reported as DISP_E_EXCEPTION.
INSTANTIATE_TEST_SUITE_P(Table, DispatchErrors,
    ::testing::Values(InvokeCase { "unknown id", 0x12345, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND },
        InvokeCase { "let on read-only", idHwnd, DISPATCH_PROPERTYPUT, { Variant(1) }, DISP_E_MEMBERNOTFOUND },
        InvokeCase {
            "let on set-only", idFont, DISPATCH_PROPERTYPUT, { Variant(tv::gdi::Font {}) }, DISP_E_MEMBERNOTFOUND },
        InvokeCase { "call a property", idCount, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND },
        InvokeCase { "enum narrowing", idCount, DISPATCH_PROPERTYPUT, { Variant(40000) }, DISP_E_OVERFLOW },
        InvokeCase { "not a number", idCount, DISPATCH_PROPERTYPUT, { Variant(u"many") }, DISP_E_TYPEMISMATCH },
        InvokeCase {
            "put with two values", idCount, DISPATCH_PROPERTYPUT, { Variant(1), Variant(2) }, DISP_E_BADPARAMCOUNT },
        InvokeCase { "put with nothing", idCount, DISPATCH_PROPERTYPUT, {}, DISP_E_BADPARAMCOUNT },
        InvokeCase { "put Missing", idCount, DISPATCH_PROPERTYPUT, { Variant::missing() }, DISP_E_PARAMNOTOPTIONAL },
        InvokeCase { "get with argument", idCount, DISPATCH_PROPERTYGET, { Variant(1) }, DISP_E_BADPARAMCOUNT },
        InvokeCase { "too few", idAdd, DISPATCH_METHOD, { Variant(1) }, DISP_E_BADPARAMCOUNT },
        InvokeCase { "too many", idAdd, DISPATCH_METHOD, { Variant(1), Variant(2), Variant(3), Variant(4) },
            DISP_E_BADPARAMCOUNT },
        InvokeCase {
            "required Missing", idAdd, DISPATCH_METHOD, { Variant(1), Variant::missing() }, DISP_E_PARAMNOTOPTIONAL },
        InvokeCase { "argument mismatch", idAdd, DISPATCH_METHOD, { Variant(1), Variant(u"x") }, DISP_E_TYPEMISMATCH },
        InvokeCase { "member failure", idForward, DISPATCH_METHOD, {}, DISP_E_EXCEPTION }),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "let on read-only"
        // turns into "let_on_read_only". The cast to unsigned char matters because isalnum is
        // undefined for negative values.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(Dispatch, MemberFailureCarriesTheInnerError)
{
    auto sample = std::make_shared<Sample>();
    ExceptionInfo exception;
    EXPECT_EQ(sample->Invoke(idForward, DISPATCH_METHOD, {}, nullptr, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.code, E_ACCESSDENIED);
    // The call was made by id, so this spelling comes from the table entry and not from the
    // caller.
    EXPECT_EQ(exception.source, u"Forward"_qs);
    // The caller-side helper unwraps it.
    EXPECT_EQ(callMethod(*sample, u"forward"_qs).error(), E_ACCESSDENIED);
}

TEST(Dispatch, GetLetSetByReferenceAndOptionalArguments)
{
    auto sample = std::make_shared<Sample>();
    // The float is converted by the let handler on its way into the 16-bit count: 12.5 is stored
    // as 12.
    EXPECT_EQ(putProperty(*sample, u"count"_qs, Variant(12.5f)), S_OK);
    EXPECT_EQ(sample->count, 12);
    EXPECT_EQ(getProperty(*sample, u"Count"_qs).value(), Variant(std::int16_t { 12 }));

    // A host calling a property late-bound sets both METHOD and PROPERTYGET.
    EXPECT_EQ(invoke(*sample, idHwnd, DISPATCH_METHOD | DISPATCH_PROPERTYGET).value(), Variant(7));

    tv::gdi::Font arial;
    arial.name = u"Arial"_qs;
    Variant value(arial);
    EXPECT_TRUE(invoke(*sample, idFont, DISPATCH_PROPERTYPUTREF, std::span(&value, 1)).has_value());
    EXPECT_EQ(sample->font.name, u"Arial"_qs);

    // The arguments have different types, 16-bit integer and float; Add converts both to 32-bit
    // integers, giving 2 + 3 = 5. The third is left out, which the handler sees as Missing.
    Variant args[] = { Variant(std::int16_t { 2 }), Variant(3.0f) };
    EXPECT_EQ(invoke(*sample, idAdd, DISPATCH_METHOD, args).value(), Variant(5));
    EXPECT_EQ(sample->lastOptionalMissing, 1);
}

TEST(Events, HandlerChangesByReferenceArguments)
{
    DISPID seen = 0;
    auto sink = makeFunctionDispatch([&](DISPID id, std::uint16_t flags, std::span<Variant> args, Variant*) {
        seen = id;
        EXPECT_EQ(flags, DISPATCH_METHOD);
        // The caller's array holds plain values, yet the handler gets references to them.
        // Assigning through args[0] therefore changes keyAscii[0] from 'a' to 0.
        EXPECT_TRUE(args[0].isByRef());
        args[0].assign(Variant(std::int16_t { 0 })); // swallow the key
        return S_OK;
    });
    Variant keyAscii[] = { Variant(std::int16_t { 'a' }) };
    EXPECT_EQ(raiseEvent(sink.get(), 5, keyAscii), S_OK);
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(keyAscii[0].toI2().value(), 0);
    // With no sink connected, raising an event counts as success, so callers need no null check of
    // their own.
    EXPECT_EQ(raiseEvent(nullptr, 5, keyAscii), S_OK);
}

TEST(Unknown, QueriesShareOwnershipAndRefuseUnknownInterfaces)
{
    auto factory = makeClassFactory([] { return std::make_shared<Sample>(); });
    auto dispatch = factory->create<IDispatch>();
    ASSERT_TRUE(dispatch.has_value());
    // The factory can make a Sample, but a Sample does not answer to this interface, so the
    // request fails.
    EXPECT_EQ(factory->CreateInstance(IID_IClassFactory).error(), E_NOINTERFACE);

    // Watches the object without owning it, so the checks below can tell exactly when the last
    // owner lets go.
    std::weak_ptr<IDispatch> weak = *dispatch;
    auto unknown = queryInterface<Unknown>(*dispatch);
    ASSERT_TRUE(unknown);
    dispatch->reset();
    EXPECT_FALSE(weak.expired()); // the IUnknown answer keeps the object alive
    unknown.reset();
    EXPECT_TRUE(weak.expired());

    Sample onStack; // not owned by a shared_ptr: hands out nothing rather than a dangling pointer
    EXPECT_EQ(onStack.QueryInterface(IID_IDispatch), nullptr);
}
