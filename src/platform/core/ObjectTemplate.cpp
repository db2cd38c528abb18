/*
 * Formats template source positions for error messages and fills component descriptions by field
 * name, checking each name against the registered type.
 */
#include "platform/core/ObjectTemplate.h"

#include <fmt/format.h>

namespace platform {

std::string SourceLocation::ToString() const {
    if (file.empty()) return "(code)";
    if (line <= 0) return file;
    return fmt::format("{}:{}:{}", file, line, column);
}

TemplateError::TemplateError(const SourceLocation& where, const std::string& what)
    : std::runtime_error(where.ToString() + ": " + what), where_(where), message_(what) {}

ComponentDesc& ComponentDesc::Set(const std::string& fieldName, ValueDesc value) {
    const MemberInfo* m = type ? type->FindMember(fieldName) : nullptr;
    if (!m)
        throw TemplateError(where, "the type " + (type ? type->name : std::string("?")) + " has no field '" + fieldName + "'");
    // Only the name has been checked, not whether the value fits the member.
    fields.push_back(FieldDesc{m, std::make_shared<ValueDesc>(std::move(value))});
    return *this;
}

void ObjectTemplate::DescribeType(TypeBuilder<ObjectTemplate>& t) { t.Module(TypeModule::Platform).Flags(TypeFlag::Asset); }

} // namespace platform
