// url_conformance FILE...: checks the parser against URL test data in the Web Platform Tests'
// formats: urltestdata.json (an input, a base and the expected components) and toascii.json (a
// host and its expected serialisation, or null; each case is parsed as "https://" + host + "/x").
// Prints one line per failed case and ends with "N passed, M failed"; exits 0 only when nothing
// failed.

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "shell/url/url.hpp"

namespace {

using nlohmann::json;
using shell::url::Url;

struct Counts {
    int passed = 0;
    int failed = 0;
};

// A JSON string literal, so that control characters and invalid bytes show.
std::string quoted(const std::string& s) {
    return json(s).dump(-1, ' ', true, json::error_handler_t::replace);
}

struct Mismatch {
    std::string component;
    std::string expected;
    std::string got;
};

// One line for the case, naming every component that differs.
void report(const json& test, const std::vector<Mismatch>& mismatches) {
    const std::string base = test["base"].is_string() ? quoted(test["base"].get<std::string>()) : "null";
    std::cout << "FAIL input=" << quoted(test["input"].get<std::string>()) << " base=" << base;
    for (const Mismatch& m : mismatches) {
        std::cout << " | " << m.component << ": expected " << m.expected << ", got " << m.got;
    }
    std::cout << '\n';
}

std::optional<Url> parse_case(const json& test) {
    const std::string input = test["input"].get<std::string>();
    if (test["base"].is_string()) return shell::url::parse(input, test["base"].get<std::string>());
    return shell::url::parse(input);
}

// A toascii.json case: the host is parsed inside "https://" + input + "/x"; `output` is the
// host and hostname that must come out (and gives the href), or null when the URL must fail.
bool check_host(const json& test) {
    const std::string input = test["input"].get<std::string>();
    const std::optional<Url> url = shell::url::parse("https://" + input + "/x");
    const auto fail = [&](std::vector<Mismatch> mismatches) {
        std::cout << "FAIL host=" << quoted(input);
        for (const Mismatch& m : mismatches) {
            std::cout << " | " << m.component << ": expected " << m.expected << ", got " << m.got;
        }
        std::cout << '\n';
        return false;
    };
    if (test["output"].is_null()) {
        if (!url) return true;
        return fail({{.component = "failure", .expected = "failure", .got = quoted(url->href())}});
    }
    const std::string output = test["output"].get<std::string>();
    if (!url) return fail({{.component = "host", .expected = quoted(output), .got = "failure"}});
    std::vector<Mismatch> mismatches;
    for (const auto& [name, expected, got] : {std::tuple{"href", "https://" + output + "/x", url->href()},
                                              std::tuple{"host", output, url->host()},
                                              std::tuple{"hostname", output, url->hostname()}}) {
        if (expected != got) mismatches.push_back({.component = name, .expected = quoted(expected), .got = quoted(got)});
    }
    return mismatches.empty() || fail(std::move(mismatches));
}

// Checks one case; true when it passed.
bool check(const json& test) {
    if (test.contains("output")) return check_host(test);
    const std::optional<Url> url = parse_case(test);
    if (test.value("failure", false)) {
        if (!url) return true;
        report(test, {{.component = "failure", .expected = "failure", .got = quoted(url->href())}});
        return false;
    }
    if (!url) {
        report(test, {{.component = "href", .expected = quoted(test["href"].get<std::string>()), .got = "failure"}});
        return false;
    }
    struct Component {
        const char* name;
        std::string got;
    };
    const std::vector<Component> components = {
        {"href", url->href()},         {"origin", url->origin()},     {"protocol", url->protocol()},
        {"username", url->username()}, {"password", url->password()}, {"host", url->host()},
        {"hostname", url->hostname()}, {"port", url->port()},         {"pathname", url->pathname()},
        {"search", url->search()},     {"hash", url->hash()},
    };
    std::vector<Mismatch> mismatches;
    for (const Component& c : components) {
        if (!test.contains(c.name)) continue;
        const std::string expected = test[c.name].get<std::string>();
        if (expected != c.got) {
            mismatches.push_back({.component = c.name, .expected = quoted(expected), .got = quoted(c.got)});
        }
    }
    if (mismatches.empty()) return true;
    report(test, mismatches);
    return false;
}

bool run_file(const char* path, Counts& counts) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "url_conformance: cannot open " << path << '\n';
        return false;
    }
    json data;
    try {
        data = json::parse(in);
    } catch (const json::parse_error& e) {
        // The reader's own message names the line and column; the byte offset is its count of
        // bytes read when it stopped.
        std::cerr << "url_conformance: " << path << " is not valid JSON (byte " << e.byte << "): " << e.what()
                  << '\n';
        return false;
    }
    if (!data.is_array()) {
        std::cerr << "url_conformance: " << path << " holds a JSON " << data.type_name()
                  << ", not an array of cases\n";
        return false;
    }
    for (const json& test : data) {
        if (!test.is_object()) continue;  // comments
        if (check(test)) ++counts.passed;
        else ++counts.failed;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: url_conformance FILE...\n";
        return 2;
    }
    Counts counts;
    bool files_ok = true;
    for (int i = 1; i < argc; ++i) files_ok = run_file(argv[i], counts) && files_ok;
    std::cout << counts.passed << " passed, " << counts.failed << " failed\n";
    return files_ok && counts.failed == 0 ? 0 : 1;
}
