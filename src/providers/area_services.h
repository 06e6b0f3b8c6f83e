#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace ravelin {

// What an area does for the kernel's widgets and for the areas below it, each behind an
// interface the kernel declares: a widget of the kernel that stands on many screens
// (the add-to-restock button) finds the one area that keeps its data here, and shows
// nothing when no area gave it.
class AreaServices {
public:
    template <typename S>
    void provide(std::shared_ptr<const S> service)
    {
        services_[std::type_index(typeid(S))] = std::move(service);
    }

    // The service given for the interface; none when no area gave one.
    template <typename S>
    std::shared_ptr<const S> find() const
    {
        const auto it = services_.find(std::type_index(typeid(S)));
        return it == services_.end() ? nullptr : std::static_pointer_cast<const S>(it->second);
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<const void>> services_;
};

} // namespace ravelin
