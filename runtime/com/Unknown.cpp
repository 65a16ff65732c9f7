// Query answers of the interfaces themselves; each answers its own id and IID_IUnknown.
#include "Unknown.h"
#include "ClassFactory.h"
#include "Control.h"
#include "Dispatch.h"

namespace tv::com {

Unknown::~Unknown() = default;

std::shared_ptr<void> Unknown::QueryInterface(const Guid& iid)
{
    // Naming Unknown as the target type matters: the result is a void pointer, and query casts it
    // straight back to the type whose id was asked for.
    if (iid == IID_IUnknown)
        return share<Unknown>(this);
    return nullptr;
}

std::shared_ptr<void> IDispatch::QueryInterface(const Guid& iid)
{
    // The stored address must be that of the IDispatch part. With virtual inheritance it can
    // differ from the Unknown part, so sharing it under another type would make the later cast
    // wrong.
    if (iid == IDispatch::iid)
        return share<IDispatch>(this);
    return Unknown::QueryInterface(iid);
}

std::shared_ptr<void> IClassFactory::QueryInterface(const Guid& iid)
{
    if (iid == IClassFactory::iid)
        return share<IClassFactory>(this);
    return Unknown::QueryInterface(iid);
}

std::shared_ptr<void> ControlSite::QueryInterface(const Guid& iid)
{
    if (iid == ControlSite::iid)
        return share<ControlSite>(this);
    return Unknown::QueryInterface(iid);
}

std::shared_ptr<void> Control::QueryInterface(const Guid& iid)
{
    if (iid == Control::iid)
        return share<Control>(this);
    return Unknown::QueryInterface(iid);
}

namespace {

    class FunctionClassFactory final : public IClassFactory {
    public:
        explicit FunctionClassFactory(CreateFunction create)
            : m_create(std::move(create))
        {
        }

        [[nodiscard]] base::Result<std::shared_ptr<void>, HResult> CreateInstance(const Guid& iid) override
        {
            std::shared_ptr<Unknown> object = m_create ? m_create() : nullptr;
            if (!object)
                return std::unexpected(E_OUTOFMEMORY);
            std::shared_ptr<void> answer = object->QueryInterface(iid);
            if (!answer)
                return std::unexpected(E_NOINTERFACE);
            return answer;
        }

    private:
        CreateFunction m_create;
    };

} // namespace

// An empty function is accepted here; it shows up as a failure at CreateInstance.
std::shared_ptr<IClassFactory> makeClassFactory(CreateFunction create)
{
    return std::make_shared<FunctionClassFactory>(std::move(create));
}

} // namespace tv::com
