// One HTTP exchange with the board's server, made by the platform's own client: libcurl on
// Linux (platform/linux/http_curl.cpp), WinHTTP on Windows (platform/windows/http_winhttp.cpp),
// so that the Windows zip gains no library. Blocking: only the replay tool and the sender's own
// thread make exchanges, never a frame.
#pragma once
#include <cstddef>
#include <string>

// What is asked of the server.
struct HttpRequest {
    const char* method;          // "GET" or "POST"
    std::string url;             // whole: http://host:port/path?query
    std::string authorization;   // the Authorization header's value; empty for none
    std::string body;            // a POST's body, sent as application/octet-stream
    int timeoutSeconds;          // for the whole exchange, the connection included
    size_t maxAnswerBytes;       // an answer's body past this many bytes ends the exchange, failed; 0 for no bound
};

// What came back.
struct HttpAnswer {
    int status;            // the HTTP status; 0 when no answer came at all
    std::string body;      // the answer's body
    int retryAfter;        // Retry-After in seconds; 0 when the server gave none
    std::string failure;   // when status is 0: why, in a few words of the client library
};

// Makes the exchange; false (status 0, failure said) when no answer came.
bool HttpExchange(const HttpRequest& request, HttpAnswer* answer);
