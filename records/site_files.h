// Serving the game page's files under /play/: only files inside the site folder, never a path
// that climbs out of it, by ".." or by a symbolic link.
#pragma once
#include <string>

// The file a path under /play/ names ("" is index.html); false when there is none to serve.
bool ResolveSiteFile(const std::string& siteRoot, const std::string& relative, std::string* filePath);
// The Content-Type for a file by its ending.
const char* SiteContentType(const std::string& path);
