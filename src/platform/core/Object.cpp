#include "platform/core/Object.h"

#include "platform/reflect/Reflect.h"
#include "platform/reflect/TypeInfo.h"

namespace platform {
namespace {
std::uint64_t g_nextInstanceId = 1;
}

Object::Object() : token_(new LifeToken()), instanceId_(g_nextInstanceId++) {}

Object::~Object() {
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

std::string GoneTypeName(const LifeToken* token) {
    return token && token->type ? token->type->name : std::string("Object");
}

} // namespace platform
