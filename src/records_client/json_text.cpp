#include "records_client/json_text.h"

#include <cstdlib>
#include <cstring>

static size_t SkipSpace(const std::string& s, size_t at) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) at++;
    return at;
}

// The end of the string starting at at (its opening quote); npos when it never ends.
static size_t SkipString(const std::string& s, size_t at) {
    for (at++; at < s.size(); at++) {
        if (s[at] == '\\') at++;
        else if (s[at] == '"') return at + 1;
    }
    return std::string::npos;
}

// The end of the value starting at at; npos when it is cut off. Scalars end at the next
// separator; the caller's checks on them (number, string) find what is malformed.
static size_t SkipValue(const std::string& s, size_t at) {
    if (at >= s.size()) return std::string::npos;
    if (s[at] == '"') return SkipString(s, at);
    if (s[at] != '{' && s[at] != '[') {
        while (at < s.size() && !strchr(",}] \t\r\n", s[at])) at++;
        return at;
    }
    int depth = 0;
    while (at < s.size()) {
        char c = s[at];
        if (c == '"') {
            at = SkipString(s, at);
            if (at == std::string::npos) return at;
            continue;
        }
        if (c == '{' || c == '[') depth++;
        if ((c == '}' || c == ']') && --depth == 0) return at + 1;
        at++;
    }
    return std::string::npos;
}

// Walks the members (object) or items (array) of json, stopping when visit says so; false when
// json is not that kind of value or is cut off before the visit stopped.
template <class Visit>
static bool WalkMembers(const std::string& json, char open, Visit visit) {
    // A cut-off answer says nothing, not even the fields before the cut.
    size_t at = SkipSpace(json, 0), end = SkipValue(json, at);
    if (end == std::string::npos || SkipSpace(json, end) != json.size()) return false;
    if (at >= json.size() || json[at] != open) return false;
    char close = open == '{' ? '}' : ']';
    at = SkipSpace(json, at + 1);
    if (at < json.size() && json[at] == close) return false;
    while (at < json.size()) {
        std::string name;
        if (open == '{') {
            size_t end = SkipString(json, at);
            if (json[at] != '"' || end == std::string::npos) return false;
            name = json.substr(at + 1, end - at - 2);
            at = SkipSpace(json, end);
            if (at >= json.size() || json[at] != ':') return false;
            at = SkipSpace(json, at + 1);
        }
        size_t end = SkipValue(json, at);
        if (end == std::string::npos) return false;
        if (visit(name, json.substr(at, end - at))) return true;
        at = SkipSpace(json, end);
        if (at >= json.size() || json[at] != ',') return false;
        at = SkipSpace(json, at + 1);
    }
    return false;
}

bool JsonField(const std::string& json, const char* name, std::string* value) {
    return WalkMembers(json, '{', [&](const std::string& field, const std::string& text) {
        if (field != name) return false;
        *value = text;
        return true;
    });
}

bool JsonItem(const std::string& json, int index, std::string* value) {
    int seen = 0;
    return WalkMembers(json, '[', [&](const std::string&, const std::string& text) {
        if (seen++ != index) return false;
        *value = text;
        return true;
    });
}

static void AppendUtf8(unsigned code, std::string* out) {
    if (code < 0x80) {
        *out += (char)code;
    } else if (code < 0x800) {
        *out += (char)(0xC0 | (code >> 6));
        *out += (char)(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out += (char)(0xE0 | (code >> 12));
        *out += (char)(0x80 | ((code >> 6) & 0x3F));
        *out += (char)(0x80 | (code & 0x3F));
    } else {
        *out += (char)(0xF0 | (code >> 18));
        *out += (char)(0x80 | ((code >> 12) & 0x3F));
        *out += (char)(0x80 | ((code >> 6) & 0x3F));
        *out += (char)(0x80 | (code & 0x3F));
    }
}

// Four hex digits at at; false when they are not.
static bool ReadHex4(const std::string& s, size_t at, unsigned* code) {
    if (at + 4 > s.size()) return false;
    *code = 0;
    for (size_t i = at; i < at + 4; i++) {
        char c = s[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        *code = *code * 16 + (unsigned)digit;
    }
    return true;
}

bool JsonStringValue(const std::string& value, std::string* text) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return false;
    text->clear();
    for (size_t at = 1; at + 1 < value.size(); at++) {
        char c = value[at];
        if (c != '\\') {
            *text += c;
            continue;
        }
        char e = value[++at];
        const char* plain = strchr("\"\\/bfnrt", e);
        if (plain && e != 'u') {
            *text += "\"\\/\b\f\n\r\t"[plain - "\"\\/bfnrt"];
            continue;
        }
        unsigned code = 0, low = 0;
        if (e != 'u' || !ReadHex4(value, at + 1, &code)) return false;
        at += 4;
        // A surrogate pair is one character; a lone half becomes the replacement character.
        if (code >= 0xD800 && code < 0xDC00 && value.compare(at + 1, 2, "\\u") == 0 && ReadHex4(value, at + 3, &low) &&
            low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            at += 6;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        AppendUtf8(code, text);
    }
    return true;
}

bool JsonNumberValue(const std::string& value, long long* number) {
    if (value.empty() || !(value[0] == '-' || (value[0] >= '0' && value[0] <= '9'))) return false;
    char* end = nullptr;
    long long n = strtoll(value.c_str(), &end, 10);
    if (*end) return false;
    *number = n;
    return true;
}

std::string JsonStringField(const std::string& json, const char* name) {
    std::string value, text;
    return JsonField(json, name, &value) && JsonStringValue(value, &text) ? text : std::string();
}

long long JsonNumberField(const std::string& json, const char* name) {
    std::string value;
    long long number = 0;
    return JsonField(json, name, &value) && JsonNumberValue(value, &number) ? number : 0;
}
