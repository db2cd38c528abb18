/*
 * Turns the YAML of one scene or template file into object descriptions, matching keys against the
 * type registry and converting each value to the declared type of the member it is for. A
 * FileParser goes from objects to components to members to values, and values call back into the
 * same functions for lists, structs and binding arguments; a mistake ends the load through Fail
 * with its place in the file. Reference paths are only recorded as text here. A template mentioned
 * for the first time gets an empty shell in the asset database and an entry in the Transaction,
 * which the loader must drain afterwards. CheckTemplateKinds comes last, because it reads
 * components that exist only once those shells are filled.
 */
#include "platform/scene/detail/SceneParse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "platform/core/Describe.h"
#include "platform/core/Event.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/detail/SceneText.h"

namespace platform::scene_detail {
namespace {

// What a node holds, for "expected ..., found ..." messages.
std::string Found(const YAML::Node& n) {
    switch (n.Type()) {
    case YAML::NodeType::Sequence: return "found a list";
    case YAML::NodeType::Map: return "found a map";
    case YAML::NodeType::Scalar:
        // yaml-cpp tags a scalar that was not written plain with "!", so the message can tell the
        // text "5" from the number 5. Null and undefined nodes both end in the default case.
        if (n.Tag() == "!") return "found the quoted string \"" + n.Scalar() + "\"";
        return "found " + Quote(n.Scalar());
    default: return "found nothing";
    }
}

// Booleans and numbers refuse such scalars, so `speed: "2.5"` is an error and not 2.5. Strings,
// names and enum values do not ask and take either form.
bool IsQuoted(const YAML::Node& n) { return n.IsScalar() && n.Tag() == "!"; }

// ---- members ---------------------------------------------------------------------------------------
enum class Settable { Yes, NotSerialized, ReadOnly, NotPublic, Static, NotAField };

// Decides whether a file may set the member, and if not, which message FindSettable gives. Static
// is tested before the kind, so a static method reports as static and not as something that is no
// field.
Settable CanSet(const MemberInfo& m) {
    if (m.isStatic) return Settable::Static;
    switch (m.kind) {
    case MemberKind::Field:
    case MemberKind::Event:
        if (!m.serialized) return Settable::NotSerialized;
        // For a serialized field or event, read access alone is enough to count as settable; a
        // property below needs its setter.
        return m.CanWrite() || m.CanRead() ? Settable::Yes : Settable::ReadOnly;
    case MemberKind::Property:
        if (!m.isPublic) return Settable::NotPublic;
        return m.CanWrite() ? Settable::Yes : Settable::ReadOnly;
    default: return Settable::NotAField;
    }
}

// The names offered in error messages. `enabled` is left out because ParseComponent handles that
// key itself and never looks it up as a member.
std::vector<std::string> SettableNames(const TypeInfo& type) {
    std::vector<std::string> out;
    for (const MemberInfo* m : type.Members(false, true, false))
        if (CanSet(*m) == Settable::Yes && m->name != "enabled") out.push_back(m->name);
    return out;
}

// Searches the type and then its bases, whatever the parameters or access of the method. It only
// chooses between messages: a name that exists as a method needs a different explanation than a
// misspelt one.
bool HasMethodNamed(const TypeInfo& type, std::string_view name) {
    for (const MemberInfo& m : type.members)
        if (m.kind == MemberKind::Method && m.name == name) return true;
    for (const TypeInfo::BaseLink& b : type.bases)
        if (HasMethodNamed(*b.type, name)) return true;
    return false;
}

// The types an Event member passes to its bindings.
std::vector<const TypeInfo*> EventArgumentTypes(const TypeInfo& eventType) {
    // The argument types are asked of a throwaway default event. UpcastTo has to supply the
    // address of the EventBase part, since a plain cast from the untyped address would be wrong if
    // that part did not sit at the start of the object. A type without a default maker or without
    // an EventBase gives an empty list, which ParseBinding treats like an event that passes
    // nothing.
    if (!eventType.makeDefault) return {};
    Value probe = eventType.makeDefault();
    auto* ev = static_cast<EventBase*>(eventType.UpcastTo(probe.Address(), TypeOf<EventBase>()));
    return ev ? ev->ArgumentTypes() : std::vector<const TypeInfo*>{};
}

// Whether an event's argument can go to a method's parameter. Any two numeric types match, so an
// event passing an int may call a method taking a float. References and pointers must be of the
// same kind, and the parameter's element must accept the argument's element, so the direction
// matters.
bool Compatible(const TypeInfo& parameter, const TypeInfo& argument) {
    if (&parameter == &argument) return true;
    if (parameter.IsNumeric() && argument.IsNumeric()) return true;
    if ((parameter.kind == TypeKind::ObjectRef || parameter.kind == TypeKind::Pointer) && parameter.kind == argument.kind &&
        parameter.element && argument.element)
        return parameter.element->IsAssignableFrom(*argument.element);
    return parameter.IsAssignableFrom(argument);
}

// ---- numbers -----------------------------------------------------------------------------------------
struct IntegerType {
    const TypeInfo* type;
    // The lower limit is signed and the upper one unsigned because no single integer type here
    // holds both the minimum of long long and the maximum of unsigned long long.
    long long min;
    unsigned long long max;
    // Builds a Value of exactly this type from a sign and a magnitude. It does no range check of
    // its own, so ParseInteger must have compared the number with min and max first.
    Value (*make)(bool negative, unsigned long long magnitude);
};

template <class T> IntegerType IntegerTypeOf() {
    return {&TypeOf<T>(), static_cast<long long>(std::numeric_limits<T>::min()),
            static_cast<unsigned long long>(std::numeric_limits<T>::max()), [](bool negative, unsigned long long magnitude) {
                if (!negative) return Value::Of<T>(static_cast<T>(magnitude));
                // Zero is handled apart because magnitude - 1 below would wrap around to the
                // largest unsigned value.
                if (magnitude == 0) return Value::Of<T>(T{});
                // Negates without passing through a number that long long cannot hold. For -128
                // the magnitude is 128, giving -(127) - 1 = -128; for the minimum of long long,
                // 9223372036854775808 does not fit before negation, but one less does.
                const long long v = -static_cast<long long>(magnitude - 1) - 1;
                return Value::Of<T>(static_cast<T>(v));
            }};
}

// Rows are found by the address of their TypeInfo, not by size, so types of equal width such as
// long and int or long long each need a row. A type missing here falls back to the narrower path
// in ParseInteger.
const std::vector<IntegerType>& IntegerTypes() {
    static const std::vector<IntegerType> types = {
        IntegerTypeOf<signed char>(),
        IntegerTypeOf<unsigned char>(),
        IntegerTypeOf<char>(),
        IntegerTypeOf<short>(),
        IntegerTypeOf<unsigned short>(),
        IntegerTypeOf<int>(),
        IntegerTypeOf<unsigned>(),
        IntegerTypeOf<long>(),
        IntegerTypeOf<unsigned long>(),
        IntegerTypeOf<long long>(),
        IntegerTypeOf<unsigned long long>(),
        IntegerTypeOf<wchar_t>(),
        IntegerTypeOf<char8_t>(),
        IntegerTypeOf<char16_t>(),
        IntegerTypeOf<char32_t>(),
    };
    return types;
}

bool ParseDouble(std::string_view text, double& out) {
    // std::from_chars does not accept a leading plus, so it is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "2.5x" fails, and so does "0x1F", which stops after the 0.
    // Numbers too large for a double fail as well, but "inf" and "nan" are read successfully, so
    // callers test for a finite result themselves.
    return ec == std::errc() && end == text.data() + text.size();
}

class FileParser {
public:
    FileParser(Transaction& txn, std::string file) : txn_(txn), file_(std::move(file)) {}

    SourceLocation At(const YAML::Node& n) const {
        const YAML::Mark m = n.Mark();
        if (m.is_null() || m.line < 0) return {file_, 0, 0};
        return {file_, m.line + 1, m.column + 1};
    }
    // A map value: nothing written after the key is located at the key.
    SourceLocation ValueAt(const YAML::Node& key, const YAML::Node& value) const {
        return value.IsNull() || !value.IsDefined() ? At(key) : At(value);
    }

    // Calls fn for each entry of a map, which the caller must already have tested with IsMap. A
    // repeated key is an error, so neither of two conflicting values wins silently. Keys are
    // compared by their text. A `return` inside fn leaves only the current entry; the loop goes on
    // with the next one.
    template <class Fn> void ForEachEntry(const YAML::Node& map, Fn&& fn) const {
        std::vector<std::string> seen;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const YAML::Node key = it->first;
            const YAML::Node value = it->second;
            if (!key.IsScalar()) Fail(At(key), "expected a name as the key, " + Found(key));
            const std::string& k = key.Scalar();
            if (std::find(seen.begin(), seen.end(), k) != seen.end())
                Fail(At(key), "the key " + Quote(k) + " appears twice in this map");
            seen.push_back(k);
            fn(k, key, value);
        }
    }

    [[noreturn]] void UnknownKey(const std::string& key, const YAML::Node& keyNode, const char* what,
                                 const std::vector<std::string>& known) const {
        Fail(At(keyNode),
             "unknown key " + Quote(key) + " in " + what + " (expected " + JoinNames(known) + ")" + Suggest(key, known));
    }

    // Bounds the recursion, so a deeply nested file ends with a located message and not with an
    // exhausted stack. Each function that descends passes depth + 1, and a new one that recurses
    // has to do the same.
    void Guard(int depth, const YAML::Node& n) const {
        if (depth > kMaxDepth) Fail(At(n), "nested too deeply (more than " + std::to_string(kMaxDepth) + " levels)");
    }

    // ---- objects ----
    ObjectDesc ParseObject(const YAML::Node& n, int depth, const std::string& defaultName) {
        Guard(depth, n);
        if (!n.IsMap()) Fail(At(n), "expected an object (a map with name, active, transform, components, children), " + Found(n));
        // The count belongs to the parser and so covers the whole file, children included. An
        // object reached through several aliases is parsed and counted each time. Counting comes
        // before the description is built, so the limit also stops its growth.
        if (++objects_ > kMaxObjects)
            Fail(At(n),
                 "the file describes more than " + std::to_string(kMaxObjects) +
                     " objects (counting every alias expanded), the most one file may build");
        ObjectDesc d;
        // A template's root passes the template's name here, while scene roots and children pass
        // "Object". The `name` key replaces it if given.
        d.name = defaultName.empty() ? std::string("Object") : defaultName;
        d.where = At(n);
        static const std::vector<std::string> keys = {"name", "active", "transform", "components", "children"};
        ForEachEntry(n, [&](const std::string& key, const YAML::Node& k, const YAML::Node& v) {
            if (key == "name") {
                d.name = ParseName(k, v);
            } else if (key == "active") {
                d.active = ParseBool(v, ValueAt(k, v), "'active'");
            } else if (key == "transform") {
                ParseTransform(d, k, v);
            } else if (key == "components") {
                if (v.IsNull()) return;
                if (!v.IsSequence()) Fail(ValueAt(k, v), "expected a list of components, " + Found(v));
                for (const YAML::Node& c : v) d.components.push_back(ParseComponent(c, depth + 1));
                // Runs only after the whole list is parsed, as it compares each component with the
                // ones before it.
                CheckRequiredOrder(d);
            } else if (key == "children") {
                if (v.IsNull()) return;
                if (!v.IsSequence()) Fail(ValueAt(k, v), "expected a list of child objects, " + Found(v));
                for (const YAML::Node& c : v) d.children.push_back(ParseObject(c, depth + 1, "Object"));
            } else {
                UnknownKey(key, k, "an object", keys);
            }
        });
        return d;
    }

    std::string ParseName(const YAML::Node& k, const YAML::Node& v) const {
        // An unquoted number is taken as text, so `name: 7` gives "7". `name:` with nothing after
        // it is null and stops here, while `name: ""` is a scalar and is caught by the next test.
        if (!v.IsScalar()) Fail(ValueAt(k, v), "expected the object's name, " + Found(v));
        const std::string& name = v.Scalar();
        if (name.empty()) Fail(At(v), "an object's name cannot be empty");
        if (name.find('/') != std::string::npos)
            Fail(At(v), "an object's name cannot contain '/' (paths use it between names): " + Quote(name));
        return name;
    }

    void ParseTransform(ObjectDesc& d, const YAML::Node& k, const YAML::Node& v) const {
        if (v.IsNull()) return;
        if (!v.IsMap()) Fail(ValueAt(k, v), "expected a transform (a map with position, rotation, scale), " + Found(v));
        static const std::vector<std::string> keys = {"position", "rotation", "scale"};
        ForEachEntry(v, [&](const std::string& key, const YAML::Node& kk, const YAML::Node& vv) {
            const SourceLocation at = ValueAt(kk, vv);
            if (key == "position") {
                const std::vector<float> p = ParseFloats(vv, at, 2, 3, "a position [x, y] or [x, y, z]");
                // Reading p[0] and p[1] needs no test because ParseFloats has already refused
                // fewer than two numbers. [3, 4] becomes (3, 4, 0).
                d.position = {p[0], p[1], p.size() > 2 ? p[2] : 0.f};
            } else if (key == "rotation") {
                d.rotation = ParseRotation(vv, at);
            } else if (key == "scale") {
                if (vv.IsScalar()) {
                    const float s = ParseFloat(vv, at, "a scale");
                    d.scale = {s, s, s};
                } else {
                    const std::vector<float> s = ParseFloats(vv, at, 2, 3, "a scale [x, y], [x, y, z] or one number");
                    // A missing z is 1 for a scale, not 0 as for a position, so that [2, 3]
                    // becomes (2, 3, 1) and depth is not flattened away. The single number 2 above
                    // becomes (2, 2, 2).
                    d.scale = {s[0], s[1], s.size() > 2 ? s[2] : 1.f};
                }
            } else {
                UnknownKey(key, kk, "a transform", keys);
            }
        });
    }

    // A component listed after one that requires it would be added twice: once by the requirement,
    // once for itself, and its fields would go to the second.
    void CheckRequiredOrder(const ObjectDesc& d) const {
        // Replays the adding of the components in file order. `have` holds the types present so
        // far, and `implied` those that came in only as requirements, each with the component that
        // brought it. If A requires B and the file lists A, then B, the first step leaves B
        // implied by A, and the second step finds B there and fails. Listed as B, then A, nothing
        // is implied.
        std::vector<const TypeInfo*> have;
        std::vector<std::pair<const TypeInfo*, const ComponentDesc*>> implied;
        for (const ComponentDesc& c : d.components) {
            for (const auto& [t, by] : implied)
                if (t == c.type)
                    Fail(c.where,
                         c.type->name + " is already added with " + by->type->name + " (at line " + std::to_string(by->where.line) +
                             "), which requires it; list " + c.type->name + " before " + by->type->name + " to set its fields");
            const std::size_t before = have.size();
            AddWithRequirements(have, *c.type);
            // The entries added since `before` are this component's requirements followed by the
            // component itself. Stopping one short of the end leaves the component out, so the
            // loop depends on AddWithRequirements appending it last.
            for (std::size_t i = before; i + 1 < have.size(); ++i) implied.emplace_back(have[i], &c);
        }
    }

    // ---- components ----
    const TypeInfo& FindComponentType(const YAML::Node& v, const SourceLocation& at) const {
        if (!v.IsScalar() || v.Scalar().empty()) Fail(at, "expected the name of a component type, " + Found(v));
        const std::string& name = v.Scalar();
        const TypeInfo* t = TypeRegistry::Get().Find(name);
        if (!t) {
            std::vector<std::string> names;
            for (const TypeInfo* c : TypeRegistry::Get().All())
                if (c->isComponent && c->createComponent) names.push_back(c->name);
            Fail(at,
                 "unknown component type " + Quote(name) + Suggest(name, names) +
                     " (is it registered? every component type must be described before scenes load)");
        }
        if (!t->isComponent) Fail(at, "the type " + t->name + " is not a component");
        if (!t->createComponent || t->Is(TypeFlag::Abstract))
            Fail(at, "the component type " + t->name + " is abstract and cannot be added");
        return *t;
    }

    ComponentDesc ParseComponent(const YAML::Node& n, int depth) {
        Guard(depth, n);
        if (!n.IsMap()) Fail(At(n), "expected a component (a map with type: and its fields), " + Found(n));
        // The type is looked for in a pass of its own, because no field can be resolved without
        // it; `type:` may thus stand anywhere in the map. Keys that are not scalars and repeated
        // keys are passed over here and reported by ForEachEntry below.
        const TypeInfo* type = nullptr;
        for (auto it = n.begin(); it != n.end() && !type; ++it)
            if (it->first.IsScalar() && it->first.Scalar() == "type")
                type = &FindComponentType(it->second, ValueAt(it->first, it->second));
        if (!type) Fail(At(n), "a component needs 'type:' naming its class");
        ComponentDesc c;
        c.type = type;
        c.where = At(n);
        ForEachEntry(n, [&](const std::string& key, const YAML::Node& k, const YAML::Node& v) {
            if (key == "type") return;
            // Taken before the member lookup, so this key sets the component description's own
            // flag and does not become a field entry.
            if (key == "enabled") {
                c.enabled = ParseBool(v, ValueAt(k, v), "'enabled'");
                return;
            }
            const MemberInfo& m = FindSettable(*c.type, key, k);
            // The entry keeps a pointer to the registry's member and does not copy it, so the
            // registered type has to outlive the description.
            c.fields.push_back({&m, std::make_shared<ValueDesc>(ParseMember(*c.type, m, v, ValueAt(k, v), depth + 1))});
        });
        // Has to wait until all keys are read, since a required field may be the last one in the
        // map.
        CheckRequiredGiven(*c.type, c.fields, c.where);
        return c;
    }

    // A member's value, within the member's own bound.
    ValueDesc ParseMember(const TypeInfo& owner, const MemberInfo& m, const YAML::Node& v, const SourceLocation& at, int depth) {
        // Tested before ParseValue, which would accept `~` as an empty reference or asset pointer.
        if (m.required && v.IsNull())
            Fail(at,
                 "the field " + Quote(m.name) + " of " + owner.name + " is required: " + owner.name + " cannot work without " +
                     RequiredWhat(*m.declaredType));
        ValueDesc d = ParseValue(*m.declaredType, v, at, depth);
        // The field wants a template with a certain component, but the template may still be an
        // empty shell at this point. The question is therefore noted with its place and answered
        // by CheckTemplateKinds. The lookup by name comes after ParseValue, whose MentionTemplate
        // call has put the template into the database.
        if (!m.templateComponent.empty() && v.IsMap() && v.size() == 1 && v.begin()->first.Scalar() == kTemplateKind) {
            const YAML::Node name = v.begin()->second;
            if (const ObjectTemplate* t = AssetDatabase::Get().Get<ObjectTemplate>(kTemplateKind, name.Scalar()))
                txn_.kindChecks.push_back({t, &owner, &m, At(name)});
        }
        // The member's bounds are applied to constants only; lists, structs, paths and bindings
        // are not passed to Refuses. An empty text means the value is accepted.
        if (d.kind == ValueDesc::Kind::Constant)
            if (const std::string why = m.Refuses(d.constant); !why.empty())
                Fail(at, "the field " + Quote(m.name) + " of " + owner.name + ": " + why);
        return d;
    }

    // Words the missing thing for the "cannot work without" messages: for an asset pointer the
    // forms a file could use, for a reference the kind of object its path must lead to, otherwise
    // just "a value".
    static std::string RequiredWhat(const TypeInfo& type) {
        if (type.kind == TypeKind::Pointer && type.element) {
            const std::vector<std::string> kinds = KindsFor(type);
            return kinds.empty() ? "a " + type.element->name : "an asset: " + JoinNames(kinds);
        }
        if (type.kind == TypeKind::ObjectRef && type.element)
            return "a path to " + std::string(type.element->isComponent ? "an object with a " + type.element->name : "an object");
        return "a value";
    }

    // Every required member of the type must be given.
    void CheckRequiredGiven(const TypeInfo& type, const std::vector<FieldDesc>& fields, const SourceLocation& at) const {
        for (const MemberInfo* m : type.Members(false, true, false)) {
            if (!m->required) continue;
            const bool given =
                std::any_of(fields.begin(), fields.end(), [&](const FieldDesc& f) { return f.member->name == m->name; });
            if (!given)
                Fail(at,
                     type.name + " needs " + Quote(m->name) + ": " + type.name + " cannot work without " +
                         RequiredWhat(*m->declaredType));
        }
    }

    // Returns the member or fails with the most specific reason available. For an unknown name it
    // first checks whether a method has that name, then offers a similar field, and lists all
    // settable fields only if none is similar.
    const MemberInfo& FindSettable(const TypeInfo& type, const std::string& name, const YAML::Node& key) const {
        const MemberInfo* m = type.FindMember(name);
        const std::string what = " of " + type.name;
        if (!m) {
            if (HasMethodNamed(type, name)) Fail(At(key), Quote(name) + " is a method" + what + ", not a field");
            const std::vector<std::string> names = SettableNames(type);
            const std::string suggestion = Suggest(name, names);
            Fail(At(key),
                 "the type " + type.name + " has no field " + Quote(name) +
                     (!suggestion.empty() ? suggestion
                          : names.empty() ? std::string(" (it has no fields to set)")
                                          : " (it has " + JoinNames(names, "and") + ")"));
        }
        switch (CanSet(*m)) {
        case Settable::Yes: return *m;
        case Settable::NotSerialized:
            Fail(At(key),
                 "the field " + Quote(name) + what +
                     " is not serialized: scene files set serialized fields and public properties with setters");
        case Settable::ReadOnly: Fail(At(key), "the property " + Quote(name) + what + " is read-only");
        case Settable::NotPublic: Fail(At(key), "the property " + Quote(name) + what + " is not public");
        case Settable::Static: Fail(At(key), "the member " + Quote(name) + what + " is static");
        case Settable::NotAField: break;
        }
        Fail(At(key), Quote(name) + what + " is not a field or property");
    }

    // ---- values ----
    bool ParseBool(const YAML::Node& n, const SourceLocation& at, const std::string& what) const {
        // Just these spellings count. `yes`, `on` and `1` are refused, and so is a quoted "true".
        if (n.IsScalar() && !IsQuoted(n)) {
            const std::string& s = n.Scalar();
            if (s == "true" || s == "True" || s == "TRUE") return true;
            if (s == "false" || s == "False" || s == "FALSE") return false;
        }
        Fail(at, "expected true or false for " + what + ", " + Found(n));
    }

    double ParseNumber(const YAML::Node& n, const SourceLocation& at, const std::string& what) const {
        double d = 0;
        if (!n.IsScalar() || IsQuoted(n) || !ParseDouble(n.Scalar(), d)) Fail(at, "expected " + what + ", " + Found(n));
        // from_chars reads "inf" and "nan" as numbers, so they get past the test above and are
        // stopped here.
        if (!std::isfinite(d)) Fail(at, "expected a finite number, " + Found(n));
        return d;
    }

    float ParseFloat(const YAML::Node& n, const SourceLocation& at, const std::string& what) const {
        const double d = ParseNumber(n, at, "a number (" + what + ")");
        // Has to come before the cast, because converting a double beyond float's range is
        // undefined. 1e39 is refused here, while 3e38 goes through.
        if (std::fabs(d) > std::numeric_limits<float>::max())
            Fail(at, "the number " + n.Scalar() + " is out of range for a float");
        return static_cast<float>(d);
    }

    // Both counts are inclusive. Callers index the result up to minCount - 1 without testing, so
    // lowering a minimum means changing the code that reads the result too. Each number is located
    // at its own place in the list, not at the list's start.
    std::vector<float> ParseFloats(const YAML::Node& n, const SourceLocation& at, std::size_t minCount, std::size_t maxCount,
                                   const std::string& what) const {
        if (!n.IsSequence() || n.size() < minCount || n.size() > maxCount) {
            const std::string count = n.IsSequence() ? "found a list of " + std::to_string(n.size()) : Found(n);
            Fail(at, "expected " + what + ", " + count);
        }
        std::vector<float> out;
        for (const YAML::Node& item : n) out.push_back(ParseFloat(item, At(item), what));
        return out;
    }

    glm::quat ParseRotation(const YAML::Node& n, const SourceLocation& at) const {
        const char* what = "a rotation: a z angle in degrees, or Euler degrees [x, y, z]";
        // A single number turns about z, so 90 becomes the Euler angles (0, 0, 90). A list must
        // have exactly three entries; two are refused, since it would not be clear which axes they
        // mean.
        if (n.IsScalar()) return Transform::Euler({0.f, 0.f, ParseFloat(n, at, what)});
        const std::vector<float> e = ParseFloats(n, at, 3, 3, what);
        return Transform::Euler({e[0], e[1], e[2]});
    }

    // Splits the text into sign, base and magnitude, so one unsigned parse serves signed and
    // unsigned types up to 64 bits. "-0x10" gives negative, base 16 and magnitude 16, hence -16. A
    // leading zero alone does not mean octal: "010" is ten.
    Value ParseInteger(const TypeInfo& type, const YAML::Node& n, const SourceLocation& at) const {
        const std::string expected = "a whole number (" + type.name + ")";
        if (!n.IsScalar() || IsQuoted(n)) Fail(at, "expected " + expected + ", " + Found(n));
        std::string_view text = n.Scalar();
        bool negative = false;
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        int base = 10;
        // Needs at least one character after the prefix. A bare "0x" stays decimal, stops at the
        // x, and then fails in the fallback below.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        }
        unsigned long long magnitude = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
        // Kept apart from a malformed number, so that 99999999999999999999 is reported as out of
        // range with the type's limits and not as something that is no whole number.
        bool outOfRange = ec == std::errc::result_out_of_range;
        if (!outOfRange && (ec != std::errc() || end != text.data() + text.size() || text.empty())) {
            // Not an integer literal: a whole number written as a decimal ("3.0", "1e3") is fine.
            double d = 0;
            if (!ParseDouble(n.Scalar(), d) || !std::isfinite(d)) Fail(at, "expected " + expected + ", " + Found(n));
            if (d != std::floor(d)) Fail(at, "expected " + expected + ", found the fraction " + n.Scalar());
            // The constant is 2 to the power 64, the first value whose conversion to unsigned long
            // long would be undefined. The sign is taken afresh from the double: "-2.0" gives
            // negative and magnitude 2.
            if (std::fabs(d) >= 18446744073709551616.0) {
                outOfRange = true;
            } else {
                negative = d < 0;
                magnitude = static_cast<unsigned long long>(std::fabs(d));
            }
        }
        const auto& table = IntegerTypes();
        const auto it = std::find_if(table.begin(), table.end(), [&](const IntegerType& t) { return t.type == &type; });
        if (it == table.end()) {
            // An integer type of its own: the 32-bit range through its conversion.
            if (outOfRange || magnitude > 2147483647ull)
                Fail(at, "the number " + n.Scalar() + " is out of range for " + type.name);
            const double d = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
            return type.fromDouble(d);
        }
        bool fits = !outOfRange;
        if (fits && !negative) fits = magnitude <= it->max;
        if (fits && negative && magnitude != 0) {
            // Gets the size of the minimum without negating it, which would overflow for long
            // long. For a minimum of -128 it is -(-127) + 1 = 128, so -128 fits and -129 does not.
            // Unsigned types have a minimum of 0 and refuse negative numbers, but "-0" never gets
            // here and is accepted as 0.
            fits = it->min < 0 && magnitude <= static_cast<unsigned long long>(-(it->min + 1)) + 1;
        }
        if (!fits)
            Fail(at,
                 "the number " + n.Scalar() + " is out of range for " + type.name + " (" + std::to_string(it->min) + " to " +
                     std::to_string(it->max) + ")");
        return it->make(negative, magnitude);
    }

    // The Value must hold the exact C++ type of the member, hence one branch for each built-in
    // type; other floating types go through their own conversion. Only float needs a range check,
    // as the number was read as a double.
    Value ParseFloatValue(const TypeInfo& type, const YAML::Node& n, const SourceLocation& at) const {
        const double d = ParseNumber(n, at, "a number (" + type.name + ")");
        if (&type == &TypeOf<float>()) {
            if (std::fabs(d) > std::numeric_limits<float>::max())
                Fail(at, "the number " + n.Scalar() + " is out of range for float");
            return Value::Of<float>(static_cast<float>(d));
        }
        if (&type == &TypeOf<double>()) return Value::Of<double>(d);
        if (&type == &TypeOf<long double>()) return Value::Of<long double>(d);
        return type.fromDouble(d);
    }

    // Only names from the type's own list are found, and a misspelt one gets a suggestion. The
    // value travels as a double because fromDouble is the type's general way in from a number.
    Value ParseEnum(const TypeInfo& type, const YAML::Node& n, const SourceLocation& at) const {
        std::vector<std::string> names;
        for (const EnumValue& e : type.enumValues) names.push_back(e.name);
        const std::string expected = "expected one of " + JoinNames(names) + " (" + type.name + ")";
        if (!n.IsScalar()) Fail(at, expected + ", " + Found(n));
        const EnumValue* e = type.FindEnum(n.Scalar());
        if (!e) Fail(at, expected + ", " + Found(n) + Suggest(n.Scalar(), names));
        return type.fromDouble(static_cast<double>(e->value));
    }

    Value ParseColor(const YAML::Node& n, const SourceLocation& at) const {
        const char* expected = "a colour [r, g, b] or [r, g, b, a] in 0..1, or \"#rrggbb\" / \"#rrggbbaa\"";
        if (n.IsScalar() && !n.Scalar().empty() && n.Scalar().front() == '#') {
            const std::string& s = n.Scalar();
            const std::string_view hex = std::string_view(s).substr(1);
            if (hex.size() != 6 && hex.size() != 8) Fail(at, std::string("expected ") + expected + ", " + Found(n));
            // Alpha starts at 1 and changes only if the text has eight digits. "#ff8000" runs the
            // loop three times: ff gives 1, 80 gives 128 / 255, about 0.502, and 00 gives 0.
            float c[4] = {0, 0, 0, 1};
            for (std::size_t i = 0; i < hex.size() / 2; ++i) {
                unsigned v = 0;
                const auto [end, ec] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, v, 16);
                // Comparing the end makes sure both digits of the pair were read: "1g" would
                // otherwise count as 1.
                if (ec != std::errc() || end != hex.data() + 2 * i + 2)
                    Fail(at, std::string("expected ") + expected + ", " + Found(n));
                c[i] = static_cast<float>(v) / 255.f;
            }
            return Value::Of(Color(c[0], c[1], c[2], c[3]));
        }
        if (n.IsNull())
            Fail(at,
                 std::string("expected ") + expected +
                     ", found nothing (write \"#rrggbb\" in quotes: an unquoted # starts a comment)");
        if (!n.IsSequence()) Fail(at, std::string("expected ") + expected + ", " + Found(n));
        const std::vector<float> c = ParseFloats(n, at, 3, 4, expected);
        for (std::size_t i = 0; i < c.size(); ++i) {
            // List components outside the range are refused and not clamped, so [255, 128, 0]
            // fails at its first number.
            if (c[i] < 0.f || c[i] > 1.f) {
                const YAML::Node item = n[i];
                Fail(At(item), "a colour component lies in 0..1, found " + item.Scalar());
            }
        }
        return Value::Of(Color(c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.f));
    }

    ValueDesc Constant(Value v, const SourceLocation& at) const {
        ValueDesc d = ValueDesc::Of(std::move(v));
        d.where = at;
        return d;
    }

    // Picks the reader for the member's declared type; the YAML never decides the type. `at` is
    // passed separately from the node because a null value is located at its key. Lists, structs
    // and bindings also receive the depth, as they can contain further values. A kind without a
    // case ends in the failure after the switch.
    ValueDesc ParseValue(const TypeInfo& type, const YAML::Node& n, const SourceLocation& at, int depth) {
        Guard(depth, n);
        switch (type.kind) {
        case TypeKind::Bool: return Constant(Value::Of(ParseBool(n, at, "a bool")), at);
        case TypeKind::Integer: return Constant(ParseInteger(type, n, at), at);
        case TypeKind::Float: return Constant(ParseFloatValue(type, n, at), at);
        case TypeKind::String:
            // `text:` with nothing after it is null in YAML and becomes an empty string. A scalar
            // is kept as its text, so `text: 5` gives "5".
            if (n.IsNull()) return Constant(Value::Of(std::string()), at);
            if (!n.IsScalar()) Fail(at, "expected a string, " + Found(n));
            return Constant(Value::Of(n.Scalar()), at);
        case TypeKind::Enum: return Constant(ParseEnum(type, n, at), at);
        case TypeKind::Vector2: {
            const std::vector<float> v = ParseFloats(n, at, 2, 2, "a Vector2 [x, y]");
            return Constant(Value::Of(glm::vec2(v[0], v[1])), at);
        }
        case TypeKind::Vector3: {
            const std::vector<float> v = ParseFloats(n, at, 2, 3, "a Vector3 [x, y] or [x, y, z]");
            return Constant(Value::Of(glm::vec3(v[0], v[1], v.size() > 2 ? v[2] : 0.f)), at);
        }
        case TypeKind::Vector4: {
            const std::vector<float> v = ParseFloats(n, at, 2, 4, "a Vector4 [x, y(, z(, w))]");
            return Constant(Value::Of(glm::vec4(v[0], v[1], v.size() > 2 ? v[2] : 0.f, v.size() > 3 ? v[3] : 0.f)), at);
        }
        case TypeKind::Quaternion: return Constant(Value::Of(ParseRotation(n, at)), at);
        case TypeKind::Color: return Constant(ParseColor(n, at), at);
        case TypeKind::List: return ParseList(type, n, at, depth);
        case TypeKind::ObjectRef: return ParseReference(type, n, at);
        case TypeKind::Pointer: return ParseAsset(type, n, at);
        case TypeKind::Class: return ParseStruct(type, n, at, depth);
        case TypeKind::Event: return ParseBindings(type, n, at, depth);
        default: break;
        }
        Fail(at, "a value of type " + type.name + " cannot be set from a scene file");
    }

    ValueDesc ParseList(const TypeInfo& type, const YAML::Node& n, const SourceLocation& at, int depth) {
        if (!type.listResize || !type.element) Fail(at, "a " + type.name + " cannot be filled from a scene file");
        ValueDesc d;
        d.kind = ValueDesc::Kind::List;
        d.where = at;
        // Null gives a list description without items, the same as an empty YAML list.
        if (n.IsNull()) return d;
        if (!n.IsSequence()) Fail(at, "expected a list of " + type.element->name + ", " + Found(n));
        for (const YAML::Node& item : n) d.items.push_back(ParseValue(*type.element, item, At(item), depth + 1));
        return d;
    }

    // Unlike FindComponentType this accepts abstract types, because references and bindings only
    // look for a component on an object and do not create one.
    const TypeInfo& ComponentTypeNamed(const YAML::Node& v, const SourceLocation& at) const {
        if (!v.IsScalar() || v.Scalar().empty()) Fail(at, "expected the name of a component type, " + Found(v));
        const TypeInfo* t = TypeRegistry::Get().Find(v.Scalar());
        if (!t) {
            std::vector<std::string> names;
            for (const TypeInfo* c : TypeRegistry::Get().All())
                if (c->isComponent) names.push_back(c->name);
            Fail(at, "unknown component type " + Quote(v.Scalar()) + Suggest(v.Scalar(), names));
        }
        if (!t->isComponent) Fail(at, "the type " + t->name + " is not a component");
        return *t;
    }

    ValueDesc ParseReference(const TypeInfo& type, const YAML::Node& n, const SourceLocation& at) const {
        // An empty reference is a constant, not a path, so there is nothing to resolve later.
        if (n.IsNull()) return Constant(type.makeDefault ? type.makeDefault() : Value(), at);
        const TypeInfo& element = *type.element;
        const std::string expected = "expected a path to " +
            std::string(element.isComponent ? "an object with a " + element.name : "an object") +
            " such as /UI/Overlay/Back, or {path: ..., component: Type}";
        ValueDesc d;
        d.kind = ValueDesc::Kind::ObjectPath;
        d.where = at;
        if (n.IsScalar()) {
            // The path is stored as written. Whether it leads anywhere is checked in a later
            // stage, since the object it names may stand further down in the file.
            d.path = n.Scalar();
            return d;
        }
        if (!n.IsMap()) Fail(at, expected + ", " + Found(n));
        bool hasPath = false;
        ForEachEntry(n, [&](const std::string& key, const YAML::Node& k, const YAML::Node& v) {
            if (key == "path") {
                if (!v.IsScalar()) Fail(ValueAt(k, v), "expected a path, " + Found(v));
                d.path = v.Scalar();
                hasPath = true;
            } else if (key == "component") {
                const TypeInfo& c = ComponentTypeNamed(v, ValueAt(k, v));
                // Only a reference to a component type or to Object itself can be narrowed with
                // `component`. A reference to any other object type already says what it points
                // at.
                if (!element.isComponent && &element != &TypeOf<Object>())
                    Fail(At(k), "a reference to a " + element.name + " takes no component");
                if (!element.IsAssignableFrom(c)) Fail(ValueAt(k, v), "the type " + c.name + " is not a " + element.name);
                d.componentType = &c;
            } else {
                UnknownKey(key, k, "a reference", {"path", "component"});
            }
        });
        if (!hasPath) Fail(at, "a reference needs 'path:'");
        return d;
    }

    // The asset kinds whose assets a pointer of this type can hold, as "{kind: name}" examples.
    static std::vector<std::string> KindsFor(const TypeInfo& type) {
        // A kind fits if the field's element type can hold what that kind's pointer leads to, so a
        // pointer to a base type can list several kinds. The result is both the text for messages
        // and, when empty, the sign that a file cannot set this field to any asset.
        std::vector<std::string> out;
        AssetDatabase& db = AssetDatabase::Get();
        for (const std::string& k : db.Kinds()) {
            const TypeInfo* p = db.PointerTypeOf(k);
            if (p && p->element && type.element->IsAssignableFrom(*p->element)) out.push_back("{" + k + ": name}");
        }
        return out;
    }

    ValueDesc ParseAsset(const TypeInfo& type, const YAML::Node& n, const SourceLocation& at) {
        if (n.IsNull()) return Constant(type.makeDefault ? type.makeDefault() : Value(), at);
        const std::vector<std::string> kinds = KindsFor(type);
        const std::string expected = kinds.empty()
            ? "no asset kind gives a " + type.element->name + "; a field of type " + type.name + " cannot be set from a scene file"
            : "expected " + JoinNames(kinds) + " for a " + type.name;
        if (kinds.empty()) Fail(at, expected);
        if (!n.IsMap() || n.size() != 1) Fail(at, expected + ", " + Found(n));
        const auto entry = n.begin();
        const YAML::Node key = entry->first;
        const YAML::Node name = entry->second;
        if (!key.IsScalar()) Fail(At(key), expected + ", " + Found(key));
        const std::string& kind = key.Scalar();
        AssetDatabase& db = AssetDatabase::Get();
        const TypeInfo* pointerType = db.PointerTypeOf(kind);
        if (!pointerType) Fail(At(key), "unknown asset kind " + Quote(kind) + "; " + expected);
        // The kind is checked before the name is used, so an asset of the wrong kind is not loaded
        // just to be refused.
        if (!pointerType->element || !type.element->IsAssignableFrom(*pointerType->element))
            Fail(At(key), "a " + kind + " is not a " + type.element->name + "; " + expected);
        if (!name.IsScalar() || name.Scalar().empty())
            Fail(ValueAt(key, name), "expected the name of a " + kind + ", " + Found(name));
        const SourceLocation nameAt = At(name);
        // Templates are not loaded through the database here: its loader for this kind runs a load
        // with a Transaction of its own. Mentioning the template keeps it in the current load,
        // where it is parsed later and removed again if the load fails.
        if (kind == kTemplateKind) {
            const ObjectTemplate* t = MentionTemplate(name.Scalar(), nameAt);
            return Constant(pointerType->pointerFrom(const_cast<ObjectTemplate*>(t)), nameAt);
        }
        try {
            return Constant(db.Load(kind, name.Scalar()), nameAt);
        } catch (const TemplateError&) {
            // Such an error already carries its own place and passes unchanged. Any other
            // exception is turned into one located at the asset's name.
            throw;
        } catch (const std::exception& e) {
            Fail(nameAt, "the " + kind + " " + Quote(name.Scalar()) + " cannot be loaded: " + e.what());
        }
    }

    ValueDesc ParseStruct(const TypeInfo& type, const YAML::Node& n, const SourceLocation& at, int depth) {
        // Objects and components live in the scene and can only be referred to, so a map for one
        // is refused before the serializable flag is looked at.
        if (type.fromObject || type.isComponent)
            Fail(at,
                 "a " + type.name + " cannot be written in place; a field that names one is a Ref<" + type.name + "> set by path");
        if (!type.Is(TypeFlag::Serializable))
            Fail(at, "the type " + type.name + " cannot be set from a scene file (it is not a serializable class)");
        ValueDesc d;
        d.kind = ValueDesc::Kind::Struct;
        d.where = at;
        if (n.IsNull()) return d;
        if (!n.IsMap()) Fail(at, "expected a map of the fields of " + type.name + ", " + Found(n));
        ForEachEntry(n, [&](const std::string& key, const YAML::Node& k, const YAML::Node& v) {
            const MemberInfo& m = FindSettable(type, key, k);
            // Goes through the same steps as a component's field, so required members, bounds and
            // template kinds are also checked inside nested classes.
            d.fields.push_back({&m, std::make_shared<ValueDesc>(ParseMember(type, m, v, ValueAt(k, v), depth + 1))});
        });
        CheckRequiredGiven(type, d.fields, at);
        return d;
    }

    ValueDesc ParseBindings(const TypeInfo& type, const YAML::Node& n, const SourceLocation& at, int depth) {
        ValueDesc d;
        d.kind = ValueDesc::Kind::Bindings;
        d.where = at;
        if (n.IsNull()) return d;
        const char* form = "{target: path, component: Type, method: Name, argument: value}";
        if (!n.IsSequence()) Fail(at, std::string("expected a list of bindings ") + form + ", " + Found(n));
        // Asked once for the whole list, because it builds an event to find out.
        const std::vector<const TypeInfo*> eventArgs = EventArgumentTypes(type);
        for (const YAML::Node& item : n) d.bindings.push_back(ParseBinding(item, eventArgs, form, depth + 1));
        return d;
    }

    // Reads one binding in two steps. The loop collects the keys in any order; the method is
    // resolved afterwards, because the component decides where to search for it and the method's
    // parameter decides how the argument is read.
    BindingDesc ParseBinding(const YAML::Node& n, const std::vector<const TypeInfo*>& eventArgs, const char* form, int depth) {
        Guard(depth, n);
        if (!n.IsMap()) Fail(At(n), std::string("expected a binding ") + form + ", " + Found(n));
        BindingDesc b;
        b.where = At(n);
        // (yaml-cpp nodes assign through to what they refer to, so each is bound once, on first sight)
        std::optional<YAML::Node> methodNode, argumentKey, argumentNode;
        bool hasTarget = false;
        static const std::vector<std::string> keys = {"target", "component", "method", "argument"};
        ForEachEntry(n, [&](const std::string& key, const YAML::Node& k, const YAML::Node& v) {
            if (key == "target") {
                if (!v.IsScalar()) Fail(ValueAt(k, v), "expected the path of the target object, " + Found(v));
                b.path = v.Scalar();
                hasTarget = true;
            } else if (key == "component") {
                b.componentType = &ComponentTypeNamed(v, ValueAt(k, v));
            } else if (key == "method") {
                if (!v.IsScalar() || v.Scalar().empty()) Fail(ValueAt(k, v), "expected a method name, " + Found(v));
                methodNode.emplace(v);
                b.method = v.Scalar();
            } else if (key == "argument") {
                argumentKey.emplace(k);
                argumentNode.emplace(v);
            } else {
                UnknownKey(key, k, "a binding", keys);
            }
        });
        if (!hasTarget) Fail(b.where, "a binding needs 'target:' (the path of the object whose method it calls)");
        if (!methodNode) Fail(b.where, "a binding needs 'method:'");
        // Without `component` the method is looked up on the scene object itself.
        const TypeInfo& target = b.componentType ? *b.componentType : TypeOf<SceneObject>();
        const SourceLocation methodAt = At(*methodNode);
        const MemberInfo* m = nullptr;
        if (argumentKey) {
            // A binding with its own argument needs a one-parameter method, and the argument is
            // read as that parameter's type. The event's own arguments play no part, so `argument:
            // 0` works with any event.
            m = target.FindMethod(b.method, 1);
            if (!m) Fail(methodAt, NoMethod(target, b.method, 1));
            const SourceLocation argAt = ValueAt(*argumentKey, *argumentNode);
            ValueDesc a = ParseValue(*m->parameters[0], *argumentNode, argAt, depth + 1);
            // Paths, lists, structs and bindings are refused, as the binding stores a single
            // finished value. An empty reference passes because ParseReference returns it as a
            // constant.
            if (a.kind != ValueDesc::Kind::Constant)
                Fail(argAt, "a binding's argument is a constant value (a number, string, enum, asset...), not a reference");
            b.argument = std::move(a.constant);
        } else {
            // Tries a method that takes all the event's arguments, then one that takes none. An
            // event passing one int thus finds SetScore(int) first and could also call Show().
            m = target.FindMethod(b.method, eventArgs.size());
            if (!m && !eventArgs.empty()) m = target.FindMethod(b.method, 0);
            if (!m) {
                std::string msg = NoMethod(target, b.method, eventArgs.size());
                if (target.FindMethod(b.method, 1)) msg += "; give the binding an 'argument:' for it";
                Fail(methodAt, msg);
            }
            // After the fallback the method has no parameters, so the loop does nothing and the
            // event's arguments are simply dropped.
            for (std::size_t i = 0; i < m->parameters.size() && i < eventArgs.size(); ++i)
                if (!Compatible(*m->parameters[i], *eventArgs[i]))
                    Fail(methodAt,
                         "the method " + target.name + "." + b.method + " takes a " + m->parameters[i]->name +
                             " but the event passes a " + eventArgs[i]->name);
        }
        if (!m->CanInvoke()) Fail(methodAt, "the method " + target.name + "." + b.method + " cannot be called");
        return b;
    }

    static std::string NoMethod(const TypeInfo& target, const std::string& method, std::size_t args) {
        std::string msg = "the type " + target.name + " has no method " + Quote(method) + " taking " +
            (args == 0       ? std::string("no arguments")
                 : args == 1 ? std::string("one argument")
                             : std::to_string(args) + " arguments");
        // Similar names are suggested only if no method has this name. Otherwise the name is right
        // and the number of arguments is the problem.
        if (!HasMethodNamed(target, method)) {
            std::vector<std::string> names;
            for (const MemberInfo* mm : target.Members(false, false, true))
                if (mm->kind == MemberKind::Method) names.push_back(mm->name);
            msg += Suggest(method, names);
        }
        return msg;
    }

    // ---- templates ----
    const ObjectTemplate* MentionTemplate(const std::string& name, const SourceLocation& at) {
        if (name.empty()) Fail(at, "expected a template name, found nothing");
        // Refuses a name with a leading slash, a backslash anywhere, or ".." as a whole path part
        // at the start, middle or end. "a/../b" is caught by the search for "/../", while "a..b"
        // is an ordinary name and "enemies/Saw" may name a subfolder.
        const bool leaves = name.front() == '/' || name.find('\\') != std::string::npos || name == ".." ||
            name.rfind("../", 0) == 0 || name.find("/../") != std::string::npos ||
            (name.size() >= 3 && name.compare(name.size() - 3, 3, "/..") == 0);
        if (leaves) Fail(at, "a template name is a file name under templates/, without '..': " + Quote(name));
        AssetDatabase& db = AssetDatabase::Get();
        // Also true for shells made earlier in this load. A second mention therefore adds nothing
        // to the pending list, and templates that mention each other come to an end.
        if (db.IsLoaded(kTemplateKind, name)) return db.Get<ObjectTemplate>(kTemplateKind, name);
        const std::string file = "templates/" + name + ".yaml";
        const std::filesystem::path full = ResolveAsset(file, at);
        std::error_code ec;
        // Checked at the mention, so a missing file is reported where its name is written. With
        // the error code given, a failing query counts as a missing file and does not throw.
        if (!std::filesystem::exists(full, ec))
            Fail(at, "no template named " + Quote(name) + " (" + full.string() + " does not exist)");
        if (const std::string why = WhyNotReadable(full); !why.empty())
            Fail(at, "the template " + Quote(name) + " cannot be read (" + full.string() + "): " + why);
        auto shell = std::make_shared<ObjectTemplate>();
        shell->name = name;
        // The shell goes into the database before its file is parsed; if A mentions B and B
        // mentions A, the second mention of A finds it there. `created` lets a failed load take
        // the name out again, and `pending` tells the loader what is left to parse.
        db.Put<ObjectTemplate>(kTemplateKind, name, shell);
        txn_.created.push_back(name);
        txn_.pending.push_back({name, shell, at});
        return shell.get();
    }

private:
    // Shared by the parsers of one load and held by reference, so it must outlive this parser.
    Transaction& txn_;
    std::string file_;
    // Starts at zero for each parser, which makes the object limit one per file and not one per
    // load.
    std::size_t objects_ = 0;
};

} // namespace

// Answers the questions noted by ParseMember. It must run after the pending templates are parsed:
// a shell still empty would be reported as having no components.
void CheckTemplateKinds(const Transaction& txn) {
    for (const TemplateKindCheck& c : txn.kindChecks) {
        const TypeInfo* wantedType = TypeRegistry::Get().Find(c.member->templateComponent);
        if (!wantedType)
            Fail(c.at,
                 "the field " + Quote(c.member->name) + " of " + c.owner->name + " takes templates with a " +
                     c.member->templateComponent + ", a type that is not registered");
        const TypeInfo& wanted = *wantedType;
        std::string has;
        bool found = false;
        // Only the components on the template's root object are considered, not those of its
        // children. A type derived from the wanted one is enough. The names are gathered along the
        // way for the message.
        for (const ComponentDesc& comp : c.given->root.components) {
            if (!comp.type) continue;
            found = found || wanted.IsAssignableFrom(*comp.type);
            has += (has.empty() ? "" : ", ") + comp.type->name;
        }
        if (!found)
            Fail(c.at,
                 "the field " + Quote(c.member->name) + " of " + c.owner->name + " takes a template whose object has a " +
                     wanted.name + "; the template " + Quote(c.given->name) + " has " +
                     (has.empty() ? std::string("no components") : has));
    }
}

ObjectDesc ParseTemplateDocument(const YamlFile& f, const std::string& name, Transaction& txn) {
    FileParser p(txn, f.display);
    if (!f.hasDocument || f.document.IsNull())
        Fail({f.display, 1, 1}, "the template file is empty: expected one object (name, transform, components, children)");
    // The template's name serves as the default name of its root, which starts at depth 0.
    return p.ParseObject(f.document, 0, name);
}

SceneFile ParseSceneDocument(const YamlFile& f, Transaction& txn) {
    FileParser p(txn, f.display);
    SceneFile out;
    out.file = f.display;
    const char* expected = "expected a scene: a map with 'objects:' (a list of objects) and optionally 'templates:'";
    if (!f.hasDocument || f.document.IsNull()) Fail({f.display, 1, 1}, std::string("the scene file is empty: ") + expected);
    const YAML::Node& root = f.document;
    if (!root.IsMap()) Fail(p.At(root), std::string(expected) + ", " + Found(root));
    bool hasObjects = false;
    p.ForEachEntry(root, [&](const std::string& key, const YAML::Node& k, const YAML::Node& v) {
        if (key == "templates") {
            if (v.IsNull()) return;
            if (!v.IsSequence()) Fail(p.ValueAt(k, v), "expected a list of template names, " + Found(v));
            for (const YAML::Node& item : v) {
                if (!item.IsScalar() || item.Scalar().empty()) Fail(p.At(item), "expected a template name, " + Found(item));
                // The pointers keep the file's order, repeats included. They may lead to empty
                // shells until the loader has drained the Transaction, which it does before
                // handing the SceneFile on.
                out.templates.push_back(p.MentionTemplate(item.Scalar(), p.At(item)));
            }
        } else if (key == "objects") {
            // Set before the null test, so `objects:` with nothing after it is a valid empty
            // scene, while leaving the key out is an error.
            hasObjects = true;
            if (v.IsNull()) return;
            if (!v.IsSequence()) Fail(p.ValueAt(k, v), "expected a list of root objects, " + Found(v));
            for (const YAML::Node& item : v) out.objects.push_back(p.ParseObject(item, 1, "Object"));
        } else {
            p.UnknownKey(key, k, "a scene", {"objects", "templates"});
        }
    });
    if (!hasObjects) Fail(p.At(root), "a scene needs 'objects:' (a list of root objects)");
    return out;
}

// For mentions that do not come from a file being parsed. The parser's file name is not used on
// this path, because the caller supplies the place for messages.
const ObjectTemplate* MentionTemplate(const std::string& name, const SourceLocation& at, Transaction& txn) {
    return FileParser(txn, std::string()).MentionTemplate(name, at);
}

} // namespace platform::scene_detail
