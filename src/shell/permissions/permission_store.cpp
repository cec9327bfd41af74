/*
 * Keeps the remembered answers as a std::map from PermissionKey to Decision and mirrors it in one
 * JSON file. `load` reads the whole file with `read_whole`, and `parse_file` checks it all or
 * nothing: one bad entry discards every entry and the file is renamed aside. `remember` changes
 * the map first and then has `write` serialise the whole map again into a temporary file that is
 * synced and renamed over the old one. The map's key order (origin, then kind, then site) fixes
 * both the order of entries in the file and the order `origins` returns.
 */
#include "shell/permissions/permission_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "shell/url/url.hpp"

namespace shell::permissions {

namespace {

// The only version `parse_file` accepts and the one `write` puts in; a file with any other version
// counts as damaged and is set aside.
constexpr int kFormatVersion = 1;

std::string error_text(int error) { return std::strerror(error); }

// The whole file, or the errno of the failure (ENOENT for a missing file).
struct FileText {
    std::string text;
    int error = 0;
};

// Reads until read returns 0, retrying on EINTR; a read error midway keeps the partial text but
// sets `error`, so `load` reports the file as unreadable rather than parsing a truncated list.
FileText read_whole(const std::filesystem::path& file) {
    FileText out;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            out.error = errno;
            break;
        }
        if (got == 0) break;
        out.text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return out;
}

// An origin as the file holds it: the serialisation of a tuple origin, exactly.
bool is_origin_text(const std::string& text) {
    // The text must round-trip exactly: one carrying a path or trailing slash serialises
    // differently and is refused, and so is any text whose origin is opaque.
    const auto parsed = url::parse(text);
    if (!parsed) return false;
    const auto origin = parsed->origin_tuple();
    return !origin.opaque && origin.serialize() == text;
}

std::string_view decision_name(Decision decision) {
    return decision == Decision::Allowed ? "allowed" : "refused";
}

// The list the file holds, or the reason it is not one.
struct Parsed {
    std::map<PermissionKey, Decision> decisions;
    std::optional<std::string> damage;
};

// The first flaw ends the parse, and `fail` clears whatever entries were already collected, so
// damage never yields part of a list.
Parsed parse_file(const std::string& text) {
    Parsed out;
    const auto fail = [&out](std::string why) {
        out.decisions.clear();
        out.damage = std::move(why);
        return std::move(out);
    };
    const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return fail("not JSON");
    if (!json.is_object()) return fail("not a JSON object");
    const auto version = json.find("version");
    // The version must be an integer node equal to 1; a floating-point 1.0 fails
    // `is_number_integer` and counts as damaged.
    if (version == json.end() || !version->is_number_integer() || *version != kFormatVersion) {
        return fail("no version 1");
    }
    const auto entries = json.find("permissions");
    if (entries == json.end() || !entries->is_array()) return fail("no list of permissions");
    for (const auto& entry : *entries) {
        if (!entry.is_object()) return fail("an entry is not an object");
        const auto origin = entry.find("origin");
        const auto kind = entry.find("kind");
        const auto decision = entry.find("decision");
        const auto site = entry.find("site");
        if (origin == entry.end() || !origin->is_string() ||
            !is_origin_text(origin->get<std::string>())) {
            return fail("an entry has no origin");
        }
        if (kind == entry.end() || !kind->is_string()) return fail("an entry has no kind");
        const auto known = kind_from_storage_name(kind->get<std::string>());
        if (!known) return fail("an entry has an unknown kind");
        if (decision == entry.end() || !decision->is_string() ||
            (*decision != "allowed" && *decision != "refused")) {
            return fail("an entry has no decision");
        }
        // `site` may be absent, which gives an empty site: the same key as an entry written
        // without one.
        if (site != entry.end() && !site->is_string()) return fail("an entry's site is not text");
        PermissionKey key{.origin = origin->get<std::string>(),
                          .kind = *known,
                          .site = site == entry.end() ? std::string() : site->get<std::string>()};
        // When two entries have the same key, the later one in the file wins.
        out.decisions[std::move(key)] = *decision == "allowed" ? Decision::Allowed : Decision::Refused;
    }
    return out;
}

}  // namespace

// The path is kept in the store for every outcome, so later answers are written to it.
PermissionStore::Loaded PermissionStore::load(std::filesystem::path file) {
    Loaded loaded{.store = PermissionStore(), .warning = std::nullopt};
    loaded.store.file_ = file;
    const FileText read = read_whole(file);
    // A missing file is not a fault: empty store, no warning, and the first `remember` creates it.
    if (read.error == ENOENT) return loaded;
    if (read.error != 0) {
        loaded.warning = "permissions: cannot read \"" + file.string() + "\": " +
                         error_text(read.error) + "; no answer is remembered";
        return loaded;
    }
    Parsed parsed = parse_file(read.text);
    if (!parsed.damage) {
        loaded.store.decisions_ = std::move(parsed.decisions);
        return loaded;
    }
    const std::filesystem::path aside = file.string() + ".damaged";
    std::string where = "set aside as \"" + aside.string() + "\"";
    // rename replaces an older ".damaged" file; when it fails the damaged file stays in place and
    // the warning says so instead of naming the new path.
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        where = "cannot set it aside: " + error_text(errno);
    }
    loaded.warning = "permissions: \"" + file.string() + "\" is damaged (" + *parsed.damage +
                     "), " + where + "; starting with no remembered answer";
    return loaded;
}

PermissionStore PermissionStore::in_memory() { return PermissionStore(); }

std::optional<Decision> PermissionStore::decision(const PermissionKey& key) const {
    const auto found = decisions_.find(key);
    if (found == decisions_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> PermissionStore::remember(const PermissionKey& key, Decision decision) {
    // The map changes before the write, so a failed write still leaves the answer in force for the
    // rest of the run.
    decisions_[key] = decision;
    return write();
}

// Only entries without a site are listed; since keys sort by origin first, the result is in origin
// order.
std::vector<std::string> PermissionStore::origins(PermissionKind kind, Decision decision) const {
    std::vector<std::string> out;
    for (const auto& [key, kept] : decisions_) {
        if (key.kind == kind && kept == decision && key.site.empty()) out.push_back(key.origin);
    }
    return out;
}

std::optional<std::string> PermissionStore::write() const {
    // A store without a file writes nothing and never reports a failure.
    if (!file_) return std::nullopt;
    auto entries = nlohmann::json::array();
    for (const auto& [key, decision] : decisions_) {
        nlohmann::json entry{{"origin", key.origin},
                             {"kind", storage_name(key.kind)},
                             {"decision", decision_name(decision)}};
        if (!key.site.empty()) entry["site"] = key.site;
        entries.push_back(std::move(entry));
    }
    const std::string text =
        nlohmann::json{{"version", kFormatVersion}, {"permissions", std::move(entries)}}.dump(1) + "\n";

    const auto failed = [this](const std::string& step, int error) {
        return "permissions: cannot write \"" + file_->string() + "\" (" + step + "): " +
               error_text(error) + "; the answer holds until qel ends";
    };
    // The temporary file sits next to the target so that the final rename stays within one file
    // system; mkostemp replaces the six X's with a unique suffix.
    std::string temporary = file_->string() + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return failed("temporary file", errno);
    std::size_t written = 0;
    // Loops over short writes and EINTR until the whole text is down; any other error removes the
    // temporary file.
    while (written < text.size()) {
        const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return failed("write", error);
        }
        written += static_cast<std::size_t>(put);
    }
    // On disk before the rename makes it the file: a crash leaves the old list or the new one.
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    // Both fsync and close are checked; when both fail, fsync's errno is the one reported.
    if (synced != 0 || closed != 0) {
        ::unlink(temporary.c_str());
        return failed("sync", synced != 0 ? synced : closed);
    }
    // The rename replaces the old file in one step, so readers see either the old list or the new
    // one.
    if (::rename(temporary.c_str(), file_->c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failed("rename", error);
    }
    return std::nullopt;
}

}  // namespace shell::permissions
