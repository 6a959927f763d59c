/*
 * Reads JSON values into engine types and reports what is wrong with them through the
 * ParseContext. The plain readers return false after reporting an error and write their result
 * straight to an out parameter. Template references and scene events work in two steps instead:
 * parse checks everything against the blueprints and returns a Store, and the Store later fills
 * the field while a scene is built. An event's object references wait one step longer, in the
 * BuildContext, until the objects they name exist.
 */
#include "engine/scene/Codec.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace eng {

std::string jsonTypeName(const json& j) {
    // Tested first, because is_number is true of integers as well.
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    return std::string("a ") + j.type_name();
}

// Elements are stored as they pass, so after a failure the front of out may already be
// overwritten. A caller that must keep its old value on failure reads into a local array first, as
// readColor does.
bool readFloats(const json& j, ParseContext& c, float* out, std::size_t n, const char* wanted) {
    if (!j.is_array() || j.size() != n) {
        c.error(std::string("expected ") + wanted + ", found " + jsonTypeName(j));
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            c.error(std::string("expected ") + wanted + ", element " + std::to_string(i) + " is " + jsonTypeName(j[i]));
            return false;
        }
        const double v = j[i].get<double>();
        // Written as a negated "within bounds" so that a NaN, which compares false with
        // everything, is refused too.
        if (!(std::fabs(v) <= kWorldBound)) {
            c.error(std::string("expected ") + wanted + ", element " + std::to_string(i) +
                    " is beyond the world's bounds (-100000 to 100000)");
            return false;
        }
        out[i] = float(v);
    }
    return true;
}

bool readInt(const json& j, ParseContext& c, int& out) {
    // This looks at how the number is stored, not at whether it is whole, so 3.0 is refused here.
    if (!j.is_number_integer()) {
        typeError<int>(c, "an integer", j);
        return false;
    }
    // An unsigned value past the signed range must not wrap into a negative one.
    const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= std::uint64_t(INT32_MAX)
                                             : j.get<std::int64_t>() >= INT32_MIN && j.get<std::int64_t>() <= INT32_MAX;
    if (!fits) {
        c.error("integer out of range (-2147483648 to 2147483647)");
        return false;
    }
    out = int(j.get<std::int64_t>());
    return true;
}

bool readFloat(const json& j, ParseContext& c, float& out) {
    if (!j.is_number()) {
        typeError<float>(c, "a number", j);
        return false;
    }
    const double v = j.get<double>();
    // Checked while the value is still a double, because converting one outside float's range is
    // undefined.
    if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) {
        c.error("number out of range (a float's largest is about 3.4e38)");
        return false;
    }
    out = float(v);
    return true;
}

bool readColor(const json& j, ParseContext& c, Color& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // A '#' and six or eight digits. Checking every digit here matters because strtol would
        // quietly stop at a bad one and return what it had read so far.
        const bool hexOk = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                           s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hexOk) {
            c.error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
            return false;
        }
        // Takes the index of a pair's first digit: in "#FF8000", byte(3) reads "80", which is 128
        // / 255, about 0.502.
        auto byte = [&](std::size_t at) { return float(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f; };
        out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1, so a list of three numbers gives an opaque colour.
        float v[4] = {1, 1, 1, 1};
        if (!readFloats(j, c, v, j.size(), "a colour [r, g, b(, a)]")) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    c.error("expected a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\", found " + jsonTypeName(j));
    return false;
}

// Null counts as success and leaves path untouched, so callers must look at isNull before using
// path. An empty path is a valid reference and does not mean null.
bool readRefPath(const json& j, ParseContext& c, std::string& path, bool& isNull) {
    isNull = j.is_null();
    if (isNull) return true;
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() || j.size() != 1) {
        c.error("expected a reference {\"ref\": \"path/to/object\"} or null, found " + jsonTypeName(j));
        return false;
    }
    path = j["ref"].get<std::string>();
    return true;
}

namespace {

// A range's end as a designer writes it: 0.05, not 0.0500000007.
std::string rangeEnd(double v) {
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same value, so
    // the cast to float is what makes the text short.
    const auto r = std::to_chars(buf, buf + sizeof buf, float(v), std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Every number in a value (a list or vector item by item, each with its place); false after
// reporting the first out of range.
bool inRange(const reflect::Range& range, const std::string& name, const json& j, ParseContext& c) {
    if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            ParseContext::Segment s(c, std::to_string(i));
            if (!inRange(range, name, j[i], c)) return false;
        }
        return true;
    }
    // Anything that is not a number passes, such as a colour written as a string; only numbers
    // have a range to keep.
    if (!j.is_number()) return true;
    const float v = j.get<float>();
    // Both ends are narrowed to float like the value. Otherwise 0.05 written at an upper limit of
    // 0.05 would fail, since as a float it is about 0.0500000007, just above the double.
    if (v >= float(range.lo) && v <= float(range.hi)) return true;
    c.error("\"" + name + "\" must be from " + rangeEnd(range.lo) + " to " + rangeEnd(range.hi) + ", got " + j.dump());
    return false;
}

} // namespace

// A range whose any() is true sets no limit and is skipped. The field's own check runs only on
// values that are in range, and a non-empty string from it is the reason for refusal.
bool passes(reflect::FieldCheck check, const reflect::Range& range, const std::string& name, const json& j, ParseContext& c) {
    if (!range.any() && !inRange(range, name, j, c)) return false;
    if (!check) return true;
    const std::string why = check(j);
    if (!why.empty()) c.error(why);
    return why.empty();
}

std::string unknownKeyMessage(const std::string& key, const std::vector<std::string>& known) {
    std::string s = "unknown field \"" + key + "\"";
    if (known.empty()) return s + " (this type has no fields)";
    s += " (known: ";
    for (std::size_t i = 0; i < known.size(); ++i) s += (i ? ", " : "") + known[i];
    return s + ")";
}

Store<TemplateRef> Codec<TemplateRef>::parse(const json& j, ParseContext& c) {
    if (j.is_null()) return [](TemplateRef& f, BuildContext&) { f = TemplateRef(); };
    if (!j.is_object() || !j.contains("template") || !j["template"].is_string() || j.size() != 1)
        return typeError<TemplateRef>(c, "a template {\"template\": \"Name\"} or null", j);
    std::string reason;
    // Looked up at parse time, so an unknown name is reported here and not during building. The
    // Store keeps just the pointer, so the template has to outlive it.
    const Template* t = c.templateNamed(j["template"].get<std::string>(), reason);
    if (!t) {
        c.error(reason);
        return {};
    }
    return [t](TemplateRef& f, BuildContext&) { f = TemplateRef(t); };
}

namespace {

// Reads the argument of one call, checked against what the operation takes.
bool readArg(const json& call, const OpInfo& op, ParseContext& c, SceneEvent::Call& out, std::string& objectPath) {
    const bool has = call.contains("arg");
    if (op.arg == ArgKind::None) {
        if (has) c.error("operation \"" + op.name + "\" takes no argument");
        return !has;
    }
    if (!has) {
        c.error("operation \"" + op.name + "\" takes " + argKindName(op.arg) + " (\"arg\")");
        return false;
    }
    ParseContext::Segment s(c, "arg");
    const json& a = call["arg"];
    out.arg.kind = op.arg;
    bool ok = false;
    switch (op.arg) {
    case ArgKind::Int: return readInt(a, c, out.arg.i);
    case ArgKind::Float: return readFloat(a, c, out.arg.f);
    case ArgKind::Bool: ok = a.is_boolean(); if (ok) out.arg.b = a.get<bool>(); break;
    case ArgKind::Text: ok = a.is_string(); if (ok) out.arg.text = a.get<std::string>(); break;
    case ArgKind::Object: {
        bool isNull = false;
        if (!readRefPath(a, c, objectPath, isNull)) return false;
        // Null leaves objectPath empty, which would also name a root, so the event parser records
        // separately whether an object was given.
        if (isNull) return true;
        std::string reason;
        // The result is used only to prove that the path exists in the blueprints; the live object
        // is looked up by the same path during building.
        if (!c.resolve(objectPath, reason)) {
            c.error(reason);
            return false;
        }
        return true;
    }
    case ArgKind::None: break;
    }
    if (!ok) c.error(std::string("expected ") + argKindName(op.arg) + ", found " + jsonTypeName(a));
    return ok;
}

// The component type on the target that offers the operation (or the one the call names).
const TypeInfo* findOpType(const ObjectBlueprint& target, const json& call, const std::string& opName, ParseContext& c,
                           const std::string& path) {
    const std::string wanted = call.contains("component") && call["component"].is_string()
                                   ? call["component"].get<std::string>() : "";
    for (const auto& cs : target.components) {
        if (!cs.type) continue;   // an unknown type is reported where it is listed
        if (!wanted.empty() && cs.type->name != wanted) continue;
        // The first component in the object's list that offers the operation wins, so "component"
        // is needed to reach a later one with an operation of the same name.
        if (cs.type->op(opName)) return cs.type;
    }
    if (!wanted.empty()) c.error("\"" + path + "\" has no component " + wanted + " with an operation \"" + opName + "\"");
    else c.error("no component of \"" + path + "\" has an operation \"" + opName + "\"");
    return nullptr;
}

} // namespace

Store<SceneEvent> Codec<SceneEvent>::parse(const json& j, ParseContext& c) {
    if (!j.is_array()) return typeError<SceneEvent>(c, "a list of calls", j);
    struct Prepared {
        SceneEvent::Call call;
        std::string path, objectPath;
        bool objectArg = false;   // "" is a path too: the root of a template
    };
    std::vector<Prepared> calls;
    // Errors clear this flag and the loop goes on, so one pass can report mistakes in several
    // calls.
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        ParseContext::Segment s(c, std::to_string(i));
        const json& call = j[i];
        if (!call.is_object() || !call.contains("ref") || !call["ref"].is_string() || !call.contains("call") ||
            !call["call"].is_string()) {
            c.error("expected a call {\"ref\": \"path\", \"call\": \"Operation\"}, found " + jsonTypeName(call));
            ok = false;
            continue;
        }
        for (const auto& [key, value] : call.items())
            if (key != "ref" && key != "call" && key != "arg" && key != "component") {
                c.error("unknown key \"" + key + "\" in a call (known: ref, call, component, arg)");
                ok = false;
            }
        Prepared p;
        p.path = call["ref"].get<std::string>();
        std::string reason;
        const ObjectBlueprint* target = c.resolve(p.path, reason);
        if (!target) {
            ParseContext::Segment r(c, "ref");
            c.error(reason);
            ok = false;
            continue;
        }
        const std::string opName = call["call"].get<std::string>();
        {
            // The block ends this segment before the argument is read, so that an argument's error
            // is not placed under "call".
            ParseContext::Segment cs(c, "call");
            p.call.type = findOpType(*target, call, opName, c, p.path);
        }
        if (!p.call.type) {
            ok = false;
            continue;
        }
        p.call.op = p.call.type->op(opName);
        if (!readArg(call, *p.call.op, c, p.call, p.objectPath)) ok = false;
        p.objectArg = p.call.op->arg == ArgKind::Object && call.contains("arg") && !call["arg"].is_null();
        calls.push_back(std::move(p));
    }
    // One bad call rejects the whole list: the result is an empty Store, never an event with some
    // calls left out.
    if (!ok) return {};
    const int level = c.refLevel();
    // The calls are captured by value because the Store runs after this function has returned and
    // its locals are gone.
    return [calls, level](SceneEvent& e, BuildContext& b) {
        e = SceneEvent();
        for (const auto& p : calls) e.addCall(p.call);
        SceneEvent* ev = &e;
        // Deferred because the objects named may not have been built yet. The scopes are copied
        // now, since the context's own change with the component being filled. The event is held
        // by address, so it must neither move nor gain or lose calls before resolveAll runs.
        b.defer([ev, calls, level, scopes = b.scopes()](BuildContext& bb) {
            // The event was rebuilt with one entry per prepared call, in order.
            auto& mutableCalls = ev->calls();
            for (std::size_t i = 0; i < calls.size(); ++i) {
                // A path that leads nowhere in the built scene gives null here, with no error
                // reported.
                mutableCalls[i].target.reset(bb.find(scopes, calls[i].path, level));
                if (calls[i].objectArg)
                    mutableCalls[i].objectArg.reset(bb.find(scopes, calls[i].objectPath, level));
            }
        });
    };
}

} // namespace eng
