// The board's HTTP exchanges on Linux, through libcurl (Debian's libcurl4-openssl-dev).
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <curl/curl.h>

#include "records_client/http.h"

// The body, up to the request's bound: past it, keeping nothing more ends the exchange.
struct Receiving {
    HttpAnswer* answer;
    size_t maxBytes;
    bool tooLarge;
};

static size_t KeepBody(char* data, size_t size, size_t count, void* receiving) {
    Receiving* into = (Receiving*)receiving;
    size_t length = size * count;
    if (into->maxBytes && into->answer->body.size() + length > into->maxBytes) {
        into->tooLarge = true;
        return 0;
    }
    into->answer->body.append(data, length);
    return length;
}

// Retry-After in seconds (the server never sends the date form).
static size_t ReadHeader(char* data, size_t size, size_t count, void* answer) {
    size_t length = size * count;
    static const char Name[] = "Retry-After:";
    if (length > sizeof Name && strncasecmp(data, Name, sizeof Name - 1) == 0)
        ((HttpAnswer*)answer)->retryAfter = atoi(data + sizeof Name - 1);
    return length;
}

bool HttpExchange(const HttpRequest& request, HttpAnswer* answer) {
    *answer = HttpAnswer{0, std::string(), 0, std::string()};
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer->failure = "no HTTP client";
        return false;
    }
    struct curl_slist* headers = nullptr;
    std::string authorization = "Authorization: " + request.authorization;
    if (!request.authorization.empty()) headers = curl_slist_append(headers, authorization.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // The sender's thread must not take the game's signals, and a dead server must not hold it.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, (long)request.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "quorb");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
    Receiving receiving = {answer, request.maxAnswerBytes, false};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiving);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, answer);
    if (strcmp(request.method, "POST") == 0) {
        headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
        // A 2 MB body goes at once, without waiting for the server's "100 Continue".
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request.body.size());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    else answer->failure = receiving.tooLarge ? "the answer was larger than " + std::to_string(request.maxAnswerBytes) + " bytes"
                                              : std::string(curl_easy_strerror(code));
    answer->status = (int)status;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return status != 0;
}
