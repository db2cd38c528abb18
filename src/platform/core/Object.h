#pragma once
// The root of everything the scene owns, and Ref<T>: a reference that knows when its target is gone.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

class TypeInfo;
template <class T> class TypeBuilder;

// Raised by every access through a Ref whose target has been destroyed (or was never set).
class MissingObjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Shared between an object and every Ref to it. Single-threaded by design: the frame thread owns all.
// Tokens nobody holds any more are kept for the next objects made on the same thread, so objects
// come and go in play without touching the heap for their tokens.
struct LifeToken {
    int refs = 1;
    bool alive = true;
    const TypeInfo* type = nullptr; // what the object was, once it is gone
    LifeToken* nextFree = nullptr; // while kept for reuse
    void Retain() { ++refs; }
    void Release() {
        if (--refs == 0) Recycle(this);
    }
    // A live token held once (by the object it is made for).
    static LifeToken* Acquire();
    // Makes `count` more tokens ready for the objects to come, so that making them (or making over
    // objects whose old tokens Refs still hold) allocates nothing.
    static void Stock(std::size_t count);

private:
    static void Recycle(LifeToken* t);
};

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    std::uint64_t GetInstanceID() const { return instanceId_; }
    // False from the moment the object is destroyed, even before its memory is released.
    bool IsAlive() const { return token_->alive; }
    LifeToken* Token() const { return token_; }

    // The registered runtime type; classes that register themselves override it (ZINTOR_REFLECT).
    virtual const TypeInfo& GetType() const;
    static void DescribeType(TypeBuilder<Object>& t);
    // The short class name, for messages.
    std::string TypeName() const;

protected:
    void MarkGone();
    // A destroyed object's storage coming back as a new object: a fresh life token and instance
    // id, so the Refs to what it was still read as gone.
    void Renew();

private:
    LifeToken* token_;
    std::uint64_t instanceId_;
};

// The short type name of a destroyed object, for messages.
std::string GoneTypeName(const LifeToken* token);

// A reference to an Object (or a class derived from it) plus its life token.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), token_(p ? static_cast<const Object*>(p)->Token() : nullptr) {
        if (token_) token_->Retain();
    }
    Ref(T& p) : Ref(&p) {}
    Ref(const Ref& o) : ptr_(o.ptr_), token_(o.token_) {
        if (token_) token_->Retain();
    }
    Ref(Ref&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)), token_(std::exchange(o.token_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>> Ref(const Ref<U>& o)
        : ptr_(o.raw()), token_(o.token()) {
        if (token_) token_->Retain();
    }
    ~Ref() {
        if (token_) token_->Release();
    }
    Ref& operator=(Ref o) noexcept {
        std::swap(ptr_, o.ptr_);
        std::swap(token_, o.token_);
        return *this;
    }

    // True while the target exists: the platform's liveness test.
    bool alive() const { return ptr_ && token_->alive; }
    explicit operator bool() const { return alive(); }
    // Never set (as opposed to set and since destroyed).
    bool isNull() const { return ptr_ == nullptr; }

    T* get() const {
        if (!alive()) ThrowMissing();
        return ptr_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    // The pointer without a liveness check: identity comparisons only.
    T* raw() const { return ptr_; }
    LifeToken* token() const { return token_; }
    // The target if alive, else nullptr.
    T* tryGet() const { return alive() ? ptr_ : nullptr; }

    template <class U> Ref<U> As() const { return Ref<U>(alive() ? dynamic_cast<U*>(ptr_) : nullptr); }

    void reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.ptr_ == b.ptr_; }
    friend bool operator==(const Ref& a, const T* b) { return a.ptr_ == b; }

private:
    [[noreturn]] void ThrowMissing() const {
        throw MissingObjectError(ptr_ ? "the object of type " + GoneTypeName(token_) + " has been destroyed but is still being accessed"
                                      : "the reference is not set to an object");
    }

    T* ptr_ = nullptr;
    LifeToken* token_ = nullptr;
};

// True when the reference holds no live object (never set, or destroyed).
template <class T> bool IsGone(const Ref<T>& r) { return !r.alive(); }
inline bool IsGone(const Object* o) { return o == nullptr || !o->IsAlive(); }

} // namespace platform
