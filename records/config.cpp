/*
 * Joins the words of the command line and of one optional config file into a single list and
 * parses that list once. ReadOptionsAndConfig calls ExpandConfig, which calls ReadConfigFile, and
 * each line goes through ReadLine, where a pair is first tried on the option parser by itself. A
 * reason found in a line gains its file and line number on the way up. Words gathered before a bad
 * line stay in the output, so use it only after true.
 */
#include "config.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <sys/stat.h>


// A file that is not a config file should not be read to its end.
static const size_t MaxLineBytes = 4096;
static const int MaxLines = 1000;

// The carriage return is dropped so that files with Windows line endings read the same; blanks
// inside the text stay.
static std::string Trimmed(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

static bool NameCharacters(const std::string& name) {
    // The first character must be a letter, so a name written as `--name` is refused here and does
    // not become `----name`.
    if (name.empty() || name[0] < 'a' || name[0] > 'z') return false;
    for (char c : name)
        if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '-') return false;
    return true;
}

// One `name = value` pair checked by the option parser on its own, so that a bad value is
// reported at its line rather than somewhere in the whole command line.
static bool CheckPair(const std::string& name, const std::string& value, std::string* why) {
    // ExpandConfig looks for --config only in the command line's words, so a file named inside a
    // file would never be opened.
    if (name == "config" || name == "help") {
        *why = name + " cannot be set in a config file";
        return false;
    }
    std::string words[] = {"quorb-records", "--" + name, value};
    char* argv[] = {&words[0][0], &words[1][0], &words[2][0], nullptr};
    RecordsOptions ignored;
    return ParseRecordsOptions(3, argv, &ignored, why);
}

// Reads one line into its pair; false with the reason. Blank lines and `#` comments give no words.
static bool ReadLine(const std::string& line, std::vector<std::string>* words, std::string* why) {
    std::string text = Trimmed(line);
    if (text.empty() || text[0] == '#') return true;
    // Only the first = splits: `name = a=b` gives the value `a=b`. A # after the value is part of
    // the value.
    size_t equals = text.find('=');
    if (equals == std::string::npos) {
        *why = "expected name = value";
        return false;
    }
    std::string name = Trimmed(text.substr(0, equals)), value = Trimmed(text.substr(equals + 1));
    if (!NameCharacters(name)) {
        *why = "\"" + name + "\" is not an option's name (lower-case letters, digits and -, without the leading --)";
        return false;
    }
    if (value.empty()) {
        *why = name + " has no value";
        return false;
    }
    if (!CheckPair(name, value, why)) return false;
    // Both words are added after the last check, so a line gives a whole pair or nothing.
    words->push_back("--" + name);
    words->push_back(value);
    return true;
}

bool ReadConfigFile(const std::string& path, std::vector<std::string>* words, std::string* why) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        *why = "the config file " + path + " is not a file";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        *why = "cannot read the config file " + path + ": " + strerror(errno);
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        std::string where = path + ":" + std::to_string(number) + ": ";
        if (number > MaxLines || line.size() > MaxLineBytes) {
            *why = where + "too long for a config file";
            return false;
        }
        // The parser takes C strings, so a value holding a zero byte would be cut short there
        // unnoticed.
        if (line.find('\0') != std::string::npos) {
            *why = where + "not a text file";
            return false;
        }
        if (!ReadLine(line, words, why)) {
            *why = where + *why;
            return false;
        }
    }
    // The loop ends on a read error as well as at the end of the file; bad() tells the two apart.
    if (in.bad()) {
        *why = "cannot read the config file " + path + ": " + strerror(errno);
        return false;
    }
    return true;
}

bool ExpandConfig(const std::vector<std::string>& args, std::vector<std::string>* expanded, std::string* why) {
    std::vector<std::string> fromFile, rest;
    bool seen = false;
    for (size_t i = 1; i < args.size(); i++) {
        if (args[i] != "--config") {
            rest.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size()) {
            *why = "--config needs a value";
            return false;
        }
        if (seen) {
            *why = "--config can be given once";
            return false;
        }
        seen = true;
        if (!ReadConfigFile(args[++i], &fromFile, why)) return false;
    }
    // With `a = 2` in the file, `prog --a 1 --config file` becomes `prog --a 2 --a 1`: wherever
    // --config stood, the file's words come first.
    expanded->assign(args.begin(), args.empty() ? args.begin() : args.begin() + 1);
    expanded->insert(expanded->end(), fromFile.begin(), fromFile.end());
    expanded->insert(expanded->end(), rest.begin(), rest.end());
    return true;
}

bool ReadOptionsAndConfig(const std::vector<std::string>& args, RecordsOptions* options, std::string* why) {
    std::vector<std::string> expanded;
    if (!ExpandConfig(args, &expanded, why)) return false;
    std::vector<char*> argv;
    // The pointers reach into expanded, which must stay unchanged until the parse is over; the
    // closing null is not counted.
    for (std::string& word : expanded) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    return ParseRecordsOptions((int)expanded.size(), argv.data(), options, why);
}
