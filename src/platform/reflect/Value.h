#pragma once
// A typed, type-erased value: either a copy of a value, or a reference to an object that lives
// elsewhere (members of class type are handed out by reference). Empty means "none".
#include <any>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace platform {

class TypeInfo;
template <class T> const TypeInfo& TypeOf();

class ValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value a member refuses: one beyond the member's documented bound, or one its setter turns down
// (setters raise std::invalid_argument; MemberInfo::Set hands it on as this). Scene loading reports
// it with the place of the value.
class ValueRefused : public ValueError {
public:
    using ValueError::ValueError;
};

class Value {
public:
    Value() = default;

    template <class T> static Value Of(T v) {
        using D = std::decay_t<T>;
        Value r;
        r.type_ = &TypeOf<D>();
        r.data_ = std::move(v);
        r.anyAddress_ = [](const std::any& a) -> const void* { return std::any_cast<D>(&a); };
        return r;
    }
    template <class T> static Value RefTo(T& obj) {
        Value r;
        r.type_ = &TypeOf<std::remove_cv_t<T>>();
        r.ptr_ = const_cast<std::remove_cv_t<T>*>(&obj);
        return r;
    }
    // A reference to an object of a type known only at run time.
    static Value RefTo(void* obj, const TypeInfo& type) {
        Value r;
        r.type_ = &type;
        r.ptr_ = obj;
        return r;
    }

    bool empty() const { return type_ == nullptr; }
    bool isReference() const { return ptr_ != nullptr; }
    const TypeInfo* type() const { return type_; }

    // A pointer to the held object (the copy or the referenced one); nullptr when empty.
    void* Address() const {
        if (ptr_) return ptr_;
        return anyAddress_ ? const_cast<void*>(anyAddress_(data_)) : nullptr;
    }

    // The value as T: the exact type, or a conversion between numbers, bools and enums.
    // Raises ValueError when it cannot be converted. An empty value gives T{}.
    template <class T> T As() const;
    // The object the value holds or refers to, as T*, when its type is T or derives from T.
    template <class T> T* AsPtr() const;

    double ToDouble() const; // numbers, bools and enums
    std::string ToString() const; // for messages

private:
    const TypeInfo* type_ = nullptr;
    std::any data_;
    void* ptr_ = nullptr;
    const void* (*anyAddress_)(const std::any&) = nullptr;
};

} // namespace platform
