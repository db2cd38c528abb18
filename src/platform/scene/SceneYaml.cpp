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
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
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
            throw Stop{mark, "the file stands for more than " + std::to_string(kMaxYamlNodes) +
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

YamlFile ReadYamlAt(const std::filesystem::path& full) {
    YamlFile f;
    f.display = full.string();
    std::error_code ec;
    if (const std::string why = WhyNotReadable(full); !why.empty()) Fail({f.display, 0, 0}, why);
    const std::uintmax_t size = std::filesystem::file_size(full, ec);
    if (!ec && size > kMaxYamlBytes)
        Fail({f.display, 0, 0}, "the file is " + std::to_string(size) + " bytes; scene and template files are at most " +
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
        Fail({f.display, 0, 0}, "the file is larger than " + std::to_string(kMaxYamlBytes) +
                                    " bytes, the most a scene or template file may be");
    const auto badYaml = [&](const YAML::Exception& e) {
        const SourceLocation at = e.mark.is_null() ? SourceLocation{f.display, 0, 0} : MarkAt(f.display, e.mark);
        if (dynamic_cast<const YAML::DeepRecursion*>(&e))
            Fail(at, "bad YAML: nested too deeply for the YAML reader (more than " +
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
            Fail(at, "bad YAML: unexpected " + (c.empty() ? std::string("end of the file") : Quote(c)) +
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
