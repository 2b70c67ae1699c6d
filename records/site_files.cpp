/*
 * Turns a requested relative path into a real file on disk in two stages. The text is checked
 * first; then the path is resolved with its links and compared with the resolved root. The content
 * type comes from the ending alone.
 */
#include "site_files.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

static const struct {
    const char* ending;
    const char* type;
} ContentTypes[] = {
    {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".mjs", "text/javascript"},
    {".wasm", "application/wasm"},         {".css", "text/css"},       {".json", "application/json"},
    {".png", "image/png"},                 {".ico", "image/x-icon"},   {".svg", "image/svg+xml"},
    {".webmanifest", "application/manifest+json"}, {".txt", "text/plain; charset=utf-8"},
};

const char* SiteContentType(const std::string& path) {
    for (const auto& entry : ContentTypes) {
        size_t length = strlen(entry.ending);
        // The dot is part of the ending, so "a.mjs" does not match ".js". Case counts.
        if (path.size() >= length && path.compare(path.size() - length, length, entry.ending) == 0) return entry.type;
    }
    return "application/octet-stream";
}

// No segment may be empty, "." or "..", and no byte may be a NUL or a backslash.
static bool PlainRelativePath(const std::string& relative) {
    if (relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string segment = relative.substr(start, end - start);
        // An empty segment may stand only at the end: "a/" and "" pass, "a//b" and "/a" do not.
        if (segment == "." || segment == ".." || (segment.empty() && end != relative.size())) return false;
        start = end + 1;
    }
    return true;
}

static std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool ResolveSiteFile(const std::string& siteRoot, const std::string& relative, std::string* filePath) {
    if (siteRoot.empty() || !PlainRelativePath(relative)) return false;
    std::string root = RealPath(siteRoot);
    if (root.empty()) return false;
    std::string wanted = root + "/" + relative;
    // A folder is served by its index only when the path ends in a slash; without one the
    // regular-file test below refuses it.
    if (relative.empty() || relative.back() == '/') wanted += "index.html";
    std::string real = RealPath(wanted);
    struct stat info;
    // The slash is part of the comparison: with the root /srv/play, a file under /srv/play2 would
    // otherwise match.
    if (real.empty() || real.compare(0, root.size() + 1, root + "/") != 0) return false;
    if (stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    *filePath = real;
    return true;
}
