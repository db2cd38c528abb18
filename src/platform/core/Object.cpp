/*
 * Gives each object a life token and an increasing id, and keeps released tokens on a per-thread
 * free list. Destruction clears the alive flag and drops the object's own hold; the token returns
 * to the list once the last Ref lets go.
 */
#include "platform/core/Object.h"

#include <utility>

#include "platform/reflect/Reflect.h"
#include "platform/reflect/TypeInfo.h"

namespace platform {
namespace {
std::uint64_t g_nextInstanceId = 1;

struct TokenShelf {
    LifeToken* head = nullptr;
    ~TokenShelf() {
        while (head) delete std::exchange(head, head->nextFree);
    }
};
thread_local TokenShelf t_tokens;
} // namespace

LifeToken* LifeToken::Acquire() {
    LifeToken* t = t_tokens.head;
    if (!t) return new LifeToken();
    t_tokens.head = t->nextFree;
    *t = LifeToken();
    return t;
}

void LifeToken::Stock(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Recycle(new LifeToken());
}

void LifeToken::Recycle(LifeToken* t) {
    t->nextFree = t_tokens.head;
    t_tokens.head = t;
}

Object::Object() : token_(LifeToken::Acquire()), instanceId_(g_nextInstanceId++) {}

void Object::Renew() {
    token_->alive = false;
    if (!token_->type) token_->type = &GetType();
    token_->Release();
    token_ = LifeToken::Acquire();
    instanceId_ = g_nextInstanceId++;
}

Object::~Object() {
    // GetType would answer Object here, as the derived parts are gone; the real type must come
    // from an earlier MarkGone.
    token_->alive = false;
    token_->Release();
}

const TypeInfo& Object::GetType() const { return TypeOf<Object>(); }

void Object::DescribeType(TypeBuilder<Object>& t) { t.Name("Object").Module(TypeModule::Platform); }

std::string Object::TypeName() const { return GetType().name; }

void Object::MarkGone() {
    token_->type = &GetType();
    token_->alive = false;
}

std::string GoneTypeName(const LifeToken* token) { return token && token->type ? token->type->name : std::string("Object"); }

} // namespace platform
