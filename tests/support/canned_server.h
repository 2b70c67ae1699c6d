// A loopback HTTP server of canned answers that keeps what it was asked: a stand-in for the
// records server where the answer itself is under test (the board client's tests, the send
// benchmark). One connection at a time, each answered and closed.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A socket bound to a free port of the loopback, and that port.
inline int BindLoopback(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr*)&address, sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, (sockaddr*)&address, &length);
    *port = ntohs(address.sin_port);
    return fd;
}

// The address of a loopback port nothing listens on: a server that is down.
inline std::string DeadServerUrl() {
    int port = 0;
    close(BindLoopback(&port));
    return "http://127.0.0.1:" + std::to_string(port);
}

// One answer of the canned server.
struct CannedAnswer {
    int status;
    std::string body;
    std::string headers;  // extra header lines, each ending in \r\n
};

// What the canned server was asked.
struct SeenRequest {
    std::string method, target, authorization, contentType, body;
};

// Answers each request with what answer gives for it, on a thread of its own.
class CannedServer {
public:
    // answer: what each request gets; hang: accept and never answer.
    explicit CannedServer(CannedAnswer (*answer)(const SeenRequest&), bool hang = false) : answer(answer), hang(hang) {
        listener = BindLoopback(&port);
        listen(listener, 16);
        worker = std::thread([this] { Serve(); });
    }
    ~CannedServer() {
        stopping = true;
        shutdown(listener, SHUT_RDWR);
        close(listener);
        worker.join();
        for (int fd : held) close(fd);
    }
    // The server's address, http://127.0.0.1:PORT.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    // Every request so far, in order.
    std::vector<SeenRequest> Seen() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }

private:
    static std::string Header(const std::string& head, const char* name) {
        size_t at = head.find(std::string("\r\n") + name + ": ");
        if (at == std::string::npos) return std::string();
        at += strlen(name) + 4;
        return head.substr(at, head.find("\r\n", at) - at);
    }

    void Serve() {
        while (!stopping) {
            int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) return;
            if (hang) {
                held.push_back(fd);
                continue;
            }
            std::string data;
            char chunk[65536];
            size_t headEnd;
            while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
                ssize_t got = recv(fd, chunk, sizeof chunk, 0);
                if (got <= 0) break;
                data.append(chunk, got);
            }
            if (headEnd == std::string::npos) {
                close(fd);
                continue;
            }
            std::string head = data.substr(0, headEnd);
            size_t bodyLength = strtoul(Header(head, "Content-Length").c_str(), nullptr, 10);
            while (data.size() < headEnd + 4 + bodyLength) {
                ssize_t got = recv(fd, chunk, sizeof chunk, 0);
                if (got <= 0) break;
                data.append(chunk, got);
            }
            SeenRequest request;
            request.method = head.substr(0, head.find(' '));
            request.target = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
            request.authorization = Header(head, "Authorization");
            request.contentType = Header(head, "Content-Type");
            request.body = data.substr(headEnd + 4);
            {
                std::lock_guard<std::mutex> lock(mutex);
                seen.push_back(request);
            }
            CannedAnswer a = answer(request);
            std::string reply = "HTTP/1.1 " + std::to_string(a.status) + " X\r\nContent-Type: application/json\r\n" +
                                a.headers + "Content-Length: " + std::to_string(a.body.size()) +
                                "\r\nConnection: close\r\n\r\n" + a.body;
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(fd);
        }
    }

    CannedAnswer (*answer)(const SeenRequest&);
    bool hang;
    int listener = -1, port = 0;
    std::atomic<bool> stopping{false};
    std::thread worker;
    std::mutex mutex;
    std::vector<SeenRequest> seen;
    std::vector<int> held;
};

