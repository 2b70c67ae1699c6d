// Reading the server's small JSON answers: single fields of an object, taken as they stand,
// without building a document. The server's answers are flat apart from a board's rows.
#pragma once
#include <string>

// The text of the value of field name in the object json (a string keeps its quotes); false
// when json is no object or has no such field.
bool JsonField(const std::string& json, const char* name, std::string* value);
// The text of item index of the array json; false when there is no such item.
bool JsonItem(const std::string& json, int index, std::string* value);
// A JSON string's text decoded (escapes, \u to UTF-8); false when value is no string.
bool JsonStringValue(const std::string& value, std::string* text);
// A JSON whole number; false when value is none (null included).
bool JsonNumberValue(const std::string& value, long long* number);
// A field that must be a string: "" when absent or of another kind.
std::string JsonStringField(const std::string& json, const char* name);
// A field that must be a whole number: 0 when absent, null or of another kind.
long long JsonNumberField(const std::string& json, const char* name);
