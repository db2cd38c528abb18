#include "platform/scene/detail/SceneYaml.h"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/detail/SceneText.h"

namespace platform::scene_detail {

std::filesystem::path ResolveAsset(std::string_view relative, const SourceLocation& where) {
    try {
        return AssetDatabase::Get().Resolve(relative);
    } catch (const AssetError& e) {
        Fail(where, e.what());
    }
}

SourceLocation MarkAt(const std::string& file, const YAML::Mark& m) {
    if (m.is_null() || m.line < 0) return {file, 0, 0};
    return {file, m.line + 1, m.column + 1};
}

namespace {

// Walks a file's YAML events once before any node is built: counts the nodes the document stands
// for with every alias expanded (an alias costs as much as what it names), and stops at the first
// node of a second document. The parser also reports a new document, again and again, when it
// cannot get past a character at all (a stray ','), so a second document that does not start with
// '---' (or a directive) is that character, not a document.
class YamlBudget final : public YAML::EventHandler {
public:
    struct Stop {
        YAML::Mark mark;
        std::string message;
    };

    explicit YamlBudget(std::string_view text) : text_(text) {}

    void OnDocumentStart(const YAML::Mark& mark) override {
        ++documents_;
        firstNode_ = true;
        if (documents_ == 1) return;
        const std::size_t pos = mark.pos >= 0 ? static_cast<std::size_t>(mark.pos) : 0;
        const std::string_view rest = pos < text_.size() ? text_.substr(pos) : std::string_view();
        if (rest.rfind("---", 0) != 0 && rest.rfind("%", 0) != 0) throw Stop{mark, "stuck"};
    }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override { Leaf(mark, anchor); }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        Node(mark);
        // An alias inside what it names counts once: the nesting bound stops its expansion.
        const std::uint64_t size = anchor < sizes_.size() && sizes_[anchor] > 0 ? sizes_[anchor] : 1;
        Add(mark, size);
    }
    void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, const std::string&) override {
        Leaf(mark, anchor);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value) override {
        Open(mark, anchor);
    }
    void OnSequenceEnd() override { Close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor, YAML::EmitterStyle::value) override {
        Open(mark, anchor);
    }
    void OnMapEnd() override { Close(); }

    int documents() const { return documents_; }
    std::uint64_t nodes() const { return total_; }

private:
    struct Open_ {
        YAML::anchor_t anchor;
        std::uint64_t before; // the total when it opened
    };

    void Node(const YAML::Mark& mark) {
        if (documents_ > 1 && firstNode_) throw Stop{mark, "second"};
        firstNode_ = false;
    }
    void Add(const YAML::Mark& mark, std::uint64_t n) {
        total_ = n > kMaxYamlNodes ? kMaxYamlNodes + 1 : total_ + n;
        if (total_ > kMaxYamlNodes)
            throw Stop{mark,
                       "the file stands for more than " + std::to_string(kMaxYamlNodes) +
                           " YAML nodes (counting every alias expanded); the limit is there so that a "
                           "small file cannot ask for unbounded memory"};
    }
    void Remember(YAML::anchor_t anchor, std::uint64_t size) {
        if (anchor == 0) return;
        if (sizes_.size() <= anchor) sizes_.resize(anchor + 1, 0);
        sizes_[anchor] = size;
    }
    void Leaf(const YAML::Mark& mark, YAML::anchor_t anchor) {
        Node(mark);
        Add(mark, 1);
        Remember(anchor, 1);
    }
    void Open(const YAML::Mark& mark, YAML::anchor_t anchor) {
        Node(mark);
        Add(mark, 1);
        open_.push_back({anchor, total_ - 1});
    }
    void Close() {
        if (open_.empty()) return;
        const Open_ o = open_.back();
        open_.pop_back();
        Remember(o.anchor, total_ - o.before);
    }

    std::string_view text_;
    int documents_ = 0;
    bool firstNode_ = true;
    std::uint64_t total_ = 0;
    std::vector<std::uint64_t> sizes_; // by anchor: the nodes the anchored node stands for
    std::vector<Open_> open_;
};

} // namespace

// What the files themselves name stays inside the assets folder.
std::filesystem::path YamlPath(std::string_view relative, bool userFile) {
    const SourceLocation named{std::string(relative), 0, 0};
    std::error_code existsError;
    const std::filesystem::path given(relative);
    if (userFile && !relative.empty() && (given.is_absolute() || std::filesystem::exists(given, existsError)))
        return std::filesystem::absolute(given, existsError);
    return ResolveAsset(relative, named);
}

YamlFile ReadYaml(std::string_view relative, bool userFile) {
    const std::filesystem::path full = YamlPath(relative, userFile);
    if (std::optional<YamlFile> ahead = TakeReadAhead(full)) return std::move(*ahead);
    return ReadYamlAt(full);
}

namespace {

// How deep the text nests, counted from its characters alone, before any YAML reader builds
// anything: flow collections ([ and {, outside quotes and comments) and block levels (deeper
// indentation, and each "- " that opens an item on the line). It never counts more levels than the
// document has; a file past kMaxNestingScan is refused at the character that goes too deep.
inline constexpr int kMaxNestingScan = 2 * kMaxDepth;

void CheckNesting(std::string_view text, const std::string& display) {
    int line = 1;
    std::size_t lineStart = 0;
    int flow = 0;
    std::vector<std::size_t> indents; // the block levels open at the start of this line
    indents.reserve(64);
    std::size_t literalIndent = std::string_view::npos; // inside a block scalar more indented than this
    auto tooDeep = [&](std::size_t at) {
        Fail({display, line, static_cast<int>(at - lineStart) + 1},
             "bad YAML: nested too deeply (more than " + std::to_string(kMaxNestingScan) + " levels)");
    };
    std::size_t i = 0;
    while (i < text.size()) {
        // The start of a line.
        std::size_t indent = 0;
        while (i + indent < text.size() && text[i + indent] == ' ') ++indent;
        std::size_t p = i + indent;
        const bool blank = p >= text.size() || text[p] == '\n' || text[p] == '\r' || text[p] == '#';
        if (literalIndent != std::string_view::npos && (blank || indent > literalIndent)) {
            p = text.find('\n', i);
            if (p == std::string_view::npos) break;
            i = p + 1;
            ++line;
            lineStart = i;
            continue;
        }
        literalIndent = std::string_view::npos;
        int blockLevels = 0;
        if (flow == 0 && !blank) {
            while (!indents.empty() && indents.back() > indent) indents.pop_back();
            if (indents.empty() || indents.back() < indent) indents.push_back(indent);
            // "- - - x": each dash opens one more level on the line.
            while (p + 1 < text.size() && text[p] == '-' && (text[p + 1] == ' ' || text[p + 1] == '\t')) {
                ++blockLevels;
                p += 2;
                while (p < text.size() && text[p] == ' ') ++p;
            }
            if (static_cast<int>(indents.size()) + blockLevels > kMaxNestingScan) tooDeep(p);
        }
        // The rest of the line (and, inside quotes or flow collections, the lines after it).
        char last = ' '; // the last character that was not a space, outside quotes
        for (; p < text.size() && text[p] != '\n'; ++p) {
            const char c = text[p];
            if (c == '#' && (p == i || text[p - 1] == ' ' || text[p - 1] == '\t')) {
                while (p < text.size() && text[p] != '\n') ++p;
                break;
            }
            if ((c == '\'' || c == '"') &&
                (last == ' ' || last == ':' || last == '-' || last == ',' || last == '[' || last == '{' || last == '?')) {
                // A quoted scalar, which may run over several lines.
                for (++p; p < text.size(); ++p) {
                    if (text[p] == '\n') {
                        ++line;
                        lineStart = p + 1;
                    } else if (c == '"' && text[p] == '\\') {
                        if (p + 1 < text.size() && text[p + 1] == '\n') {
                            ++line;
                            lineStart = p + 2;
                        }
                        ++p;
                    } else if (text[p] == c) {
                        if (c == '\'' && p + 1 < text.size() && text[p + 1] == '\'') ++p;
                        else break;
                    }
                }
                last = c;
                continue;
            }
            const bool opens =
                (c == '[' || c == '{') && (flow > 0 || last == ' ' || last == ':' || last == '-' || last == '?' || last == ',');
            if (opens) {
                ++flow;
                if (static_cast<int>(indents.size()) + blockLevels + flow > kMaxNestingScan) tooDeep(p);
            } else if ((c == ']' || c == '}') && flow > 0) {
                --flow;
            }
            if (c != ' ' && c != '\t' && c != '\r') last = c;
        }
        // A block scalar ("|", ">-", "|2", ...) ends its line: what follows, more indented, is text.
        if (flow == 0) {
            std::size_t e = p;
            while (e > i && (text[e - 1] == ' ' || text[e - 1] == '\r' || text[e - 1] == '\t')) --e;
            std::size_t b = e;
            while (b > i && (text[b - 1] == '-' || text[b - 1] == '+' || (text[b - 1] >= '0' && text[b - 1] <= '9'))) --b;
            if (b > i && (text[b - 1] == '|' || text[b - 1] == '>') &&
                (b - 1 == i || text[b - 2] == ' ' || text[b - 2] == ':' || text[b - 2] == '-'))
                literalIndent = indent;
        }
        if (p >= text.size()) break;
        i = p + 1;
        ++line;
        lineStart = i;
    }
}

} // namespace

YamlFile ReadYamlAt(const std::filesystem::path& full) {
    YamlFile f;
    f.display = full.string();
    std::error_code ec;
    if (const std::string why = WhyNotReadable(full); !why.empty()) Fail({f.display, 0, 0}, why);
    const std::uintmax_t size = std::filesystem::file_size(full, ec);
    if (!ec && size > kMaxYamlBytes)
        Fail({f.display, 0, 0},
             "the file is " + std::to_string(size) + " bytes; scene and template files are at most " +
                 std::to_string(kMaxYamlBytes));
    std::ifstream in(full, std::ios::binary);
    if (!in) Fail({f.display, 0, 0}, "the file cannot be opened");
    // At most one byte past the bound, in chunks (a file may grow between the size and the read).
    std::string text;
    char chunk[16384];
    while (text.size() <= kMaxYamlBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) Fail({f.display, 0, 0}, "the file cannot be read");
    if (text.size() > kMaxYamlBytes)
        Fail({f.display, 0, 0},
             "the file is larger than " + std::to_string(kMaxYamlBytes) + " bytes, the most a scene or template file may be");
    // Nesting is bounded before the YAML reader sees the text, whichever reader that is.
    CheckNesting(text, f.display);
    const auto badYaml = [&](const YAML::Exception& e) {
        const SourceLocation at = e.mark.is_null() ? SourceLocation{f.display, 0, 0} : MarkAt(f.display, e.mark);
        if (dynamic_cast<const YAML::DeepRecursion*>(&e))
            Fail(at,
                 "bad YAML: nested too deeply for the YAML reader (more than " +
                     std::to_string(static_cast<const YAML::DeepRecursion&>(e).depth()) + " levels)");
        Fail(at, "bad YAML: " + e.msg);
    };
    // First the events (bounded, no nodes kept), then the one document as nodes.
    try {
        std::istringstream events(text);
        YAML::Parser parser(events);
        YamlBudget budget(text);
        if (parser.HandleNextDocument(budget)) parser.HandleNextDocument(budget);
        f.hasDocument = budget.documents() > 0;
    } catch (const YAML::Exception& e) {
        badYaml(e);
    } catch (const YamlBudget::Stop& stop) {
        const SourceLocation at = MarkAt(f.display, stop.mark);
        if (stop.message == "second") Fail(at, "expected one YAML document, found a second one here");
        if (stop.message == "stuck") {
            const std::size_t pos = stop.mark.pos >= 0 ? static_cast<std::size_t>(stop.mark.pos) : 0;
            const std::string c = pos < text.size() ? std::string(1, text[pos]) : std::string();
            Fail(at,
                 "bad YAML: unexpected " + (c.empty() ? std::string("end of the file") : Quote(c)) +
                     " (expected a value, a list item or a key)");
        }
        Fail(at, stop.message);
    }
    if (!f.hasDocument) return f;
    try {
        f.document = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        badYaml(e);
    }
    return f;
}

} // namespace platform::scene_detail
