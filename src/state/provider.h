#pragma once

#include "state/async_value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <utility>

namespace ravelin::state {

class Ref;
template <typename T>
class Emitter;
template <typename T>
class ValueElement;
template <typename N>
class NotifierElement;
template <typename T>
class FutureElement;
template <typename T>
class StreamElement;

// KeepAlive values live until invalidated or the container ends; Disposable values
// are dropped as soon as nothing listens to or depends on them.
enum class Lifetime { KeepAlive, Disposable };

struct ProviderDecl {
    QString name;
    Lifetime lifetime;
};

// Identity of one provider: its declaration, and for a family member the argument key.
struct ProviderId {
    const ProviderDecl* decl = nullptr;
    QString arg;
    bool operator==(const ProviderId&) const = default;
};

inline size_t qHash(const ProviderId& id, size_t seed = 0)
{
    return qHashMulti(seed, reinterpret_cast<quintptr>(id.decl), id.arg);
}

// The declaration shared by every kind of provider: a name, a lifetime and a factory.
template <typename F>
class ProviderHandle {
public:
    using Factory = F;

    ProviderHandle(QString name, Factory factory, Lifetime lifetime)
        : decl_(std::make_shared<const ProviderDecl>(ProviderDecl{std::move(name), lifetime}))
        , factory_(std::move(factory))
    {
    }
    ProviderHandle(std::shared_ptr<const ProviderDecl> decl, QString arg, Factory factory)
        : decl_(std::move(decl)), arg_(std::move(arg)), factory_(std::move(factory))
    {
    }

    ProviderId id() const { return {decl_.get(), arg_}; }
    QString name() const { return arg_.isEmpty() ? decl_->name : decl_->name + u'(' + arg_ + u')'; }
    Lifetime lifetime() const { return decl_->lifetime; }
    const Factory& factory() const { return factory_; }

private:
    std::shared_ptr<const ProviderDecl> decl_;
    QString arg_;
    Factory factory_;
};

// A value computed from other providers.
template <typename T>
class Provider : public ProviderHandle<std::function<T(Ref&)>> {
public:
    using Value = T;
    using Element = ValueElement<T>;
    using ProviderHandle<std::function<T(Ref&)>>::ProviderHandle;
    Provider(QString name, std::function<T(Ref&)> f, Lifetime l = Lifetime::KeepAlive)
        : ProviderHandle<std::function<T(Ref&)>>(std::move(name), std::move(f), l)
    {
    }
};

// A notifier object; watching it gives its state.
template <typename N>
class NotifierProvider : public ProviderHandle<std::function<std::unique_ptr<N>(Ref&)>> {
public:
    using Value = typename N::State;
    using Element = NotifierElement<N>;
    using Base = ProviderHandle<std::function<std::unique_ptr<N>(Ref&)>>;
    using Base::Base;
    NotifierProvider(QString name, std::function<std::unique_ptr<N>(Ref&)> f, Lifetime l = Lifetime::KeepAlive)
        : Base(std::move(name), std::move(f), l)
    {
    }
    explicit NotifierProvider(QString name, Lifetime l = Lifetime::KeepAlive)
        requires std::default_initializable<N>
        : Base(std::move(name), [](Ref&) { return std::make_unique<N>(); }, l)
    {
    }
};

// A value produced once per build by a coroutine.
template <typename T>
class FutureProvider : public ProviderHandle<std::function<QCoro::Task<T>(Ref&)>> {
public:
    using Value = AsyncValue<T>;
    using Element = FutureElement<T>;
    using Base = ProviderHandle<std::function<QCoro::Task<T>(Ref&)>>;
    using Base::Base;
    FutureProvider(QString name, std::function<QCoro::Task<T>(Ref&)> f, Lifetime l = Lifetime::KeepAlive)
        : Base(std::move(name), std::move(f), l)
    {
    }
};

// A value that a live source pushes through the emitter, for example a store listener.
template <typename T>
class StreamProvider : public ProviderHandle<std::function<void(Ref&, Emitter<T>)>> {
public:
    using Value = AsyncValue<T>;
    using Element = StreamElement<T>;
    using Base = ProviderHandle<std::function<void(Ref&, Emitter<T>)>>;
    using Base::Base;
    StreamProvider(QString name, std::function<void(Ref&, Emitter<T>)> f, Lifetime l = Lifetime::KeepAlive)
        : Base(std::move(name), std::move(f), l)
    {
    }
};

// Keys that tell family members apart. Records used as arguments add an overload.
inline QString providerArgKey(const QString& v) { return v; }
inline QString providerArgKey(const QStringList& v) { return v.join(QChar(0x1f)); }
template <std::integral I>
QString providerArgKey(I v)
{
    return QString::number(v);
}

namespace detail {
template <typename F, typename Arg>
struct WithArg;
template <typename R, typename... Rest, typename Arg>
struct WithArg<std::function<R(Ref&, Rest...)>, Arg> {
    using type = std::function<R(Ref&, const Arg&, Rest...)>;
    static std::function<R(Ref&, Rest...)> bind(type fn, Arg arg)
    {
        return [fn = std::move(fn), arg = std::move(arg)](Ref& ref, Rest... rest) {
            return fn(ref, arg, std::forward<Rest>(rest)...);
        };
    }
};
} // namespace detail

// Providers of one kind keyed by an argument: family(arg) is the member for arg.
template <typename K, typename Arg>
class Family {
    using Binder = detail::WithArg<typename K::Factory, Arg>;

public:
    using FamilyFactory = typename Binder::type;

    Family(QString name, FamilyFactory fn, Lifetime lifetime = Lifetime::KeepAlive)
        : decl_(std::make_shared<const ProviderDecl>(ProviderDecl{std::move(name), lifetime}))
        , fn_(std::move(fn))
    {
    }

    K operator()(const Arg& arg) const { return K(decl_, providerArgKey(arg), Binder::bind(fn_, arg)); }

private:
    std::shared_ptr<const ProviderDecl> decl_;
    FamilyFactory fn_;
};

// A replacement factory for one provider, given to the container at construction.
struct ProviderOverride {
    ProviderId id;
    std::any factory;
};

template <typename K>
ProviderOverride overrideProvider(const K& provider, typename K::Factory factory)
{
    return {provider.id(), std::any(std::move(factory))};
}

template <typename T>
ProviderOverride overrideWithValue(const Provider<T>& provider, T value)
{
    return overrideProvider(provider, std::function<T(Ref&)>([value](Ref&) { return value; }));
}

} // namespace ravelin::state
