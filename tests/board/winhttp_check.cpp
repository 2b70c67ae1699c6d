// The Windows build's HTTP exchanges under Wine, against a records server on loopback:
// winhttp_check URL NAME FILE posts FILE as a run under NAME and prints the answer's status and
// body, then asks for the run. Built with the cross-compiler alone (platform/windows/http_winhttp.cpp
// and this file): tests/board/run uses it when the Windows build's libraries are not there.
#include <cstdio>
#include <string>

#include "records_client/http.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: winhttp_check URL NAME FILE\n");
        return 2;
    }
    std::string bytes;
    FILE* in = fopen(argv[3], "rb");
    if (!in) return 2;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, got);
    fclose(in);
    HttpAnswer answer;
    HttpExchange(HttpRequest{"POST", std::string(argv[1]) + "/api/runs?name=" + argv[2], "", bytes, 60}, &answer);
    printf("POST %d %s\n", answer.status, answer.status ? answer.body.c_str() : answer.failure.c_str());
    HttpExchange(HttpRequest{"GET", std::string(argv[1]) + "/api/runs/1", "", "", 60}, &answer);
    printf("GET %d %s\n", answer.status, answer.body.c_str());
    return answer.status == 200 ? 0 : 1;
}
