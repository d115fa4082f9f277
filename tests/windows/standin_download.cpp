// A stand-in for wget.exe and curl.exe in the tests of wget.bat: called under either name, it
// reads the options the script gives it and acts as a server would. The URL says what happens:
//   standin:page:<file>     the page is the file's bytes
//   standin:partial:<file>  half of the file arrives, then the connection breaks
//   standin:later:<file>    the page is the file's bytes, and meanwhile a later run of the script
//                           began in the folder: it wrote its mark and its page
//   standin:empty           an empty page
//   standin:missing         the server answers 404
//   standin:forged          the server answers 500 with "successfully downloaded" as its reason
//   standin:hang            the server never answers: the program gives up after its time-out
// Every call is added as a line to standin.log in the working folder, with the proxy variables
// of its environment.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct TCall {
    bool curl = false;
    std::string output;
    std::string url;
    std::string timeout;
};

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

TCall ReadCall(const std::vector<std::string>& args) {
    TCall call;
    const std::string self = args.empty() ? std::string() : args[0];
    call.curl = self.find("curl") != std::string::npos;
    bool urlFollows = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (urlFollows) {
            call.url = arg;
        } else if (arg == "--") {
            urlFollows = true;
        } else if (StartsWith(arg, "--output-document=")) {
            call.output = arg.substr(18);
        } else if (StartsWith(arg, "--timeout=")) {
            call.timeout = arg.substr(10);
        } else if ((arg == "--output" || arg == "--speed-time") && i + 1 < args.size()) {
            (arg == "--output" ? call.output : call.timeout) = args[++i];
        } else if (!StartsWith(arg, "-")) {
            call.url = arg;
        }
    }
    return call;
}

int Failure(const TCall& call, int wgetCode, int curlCode, const std::string& message) {
    std::cout << (call.curl ? "curl: " : "") << message << std::endl;
    return call.curl ? curlCode : wgetCode;
}

std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv, argv + argc);
    {
        std::ofstream log("standin.log", std::ios::app | std::ios::binary);
        for (const std::string& arg : args) log << arg << ' ';
        // The proxy that wget.exe would take from its environment.
        for (const char* name : {"http_proxy", "https_proxy", "no_proxy"}) {
            if (const char* value = std::getenv(name)) log << "env:" << name << '=' << value << ' ';
        }
        log << '\n';
    }
    const TCall call = ReadCall(args);
    if (call.output.empty() || call.url.empty()) return Failure(call, 2, 2, "no output file or no URL given");
    const std::string url = call.url;

    if (StartsWith(url, "standin:later:")) {
        std::ofstream("kalvores.run", std::ios::binary | std::ios::trunc) << "a later run's mark\r\n";
        std::ofstream("kalvores.tmp", std::ios::binary | std::ios::trunc) << "the later run's page\r\n";
    }
    if (StartsWith(url, "standin:page:") || StartsWith(url, "standin:partial:") || StartsWith(url, "standin:later:")) {
        const bool partial = StartsWith(url, "standin:partial:");
        const std::string page = ReadAll(url.substr(url.find(':', 8) + 1));
        if (page.empty()) return Failure(call, 8, 22, "no such page: " + url);
        std::ofstream out(call.output, std::ios::binary | std::ios::trunc);
        out.write(page.data(), static_cast<std::streamsize>(partial ? page.size() / 2 : page.size()));
        out.close();
        if (partial) return Failure(call, 4, 18, "Read error: the connection was reset");
        std::cout << "Saved '" << call.output << "' [" << page.size() << "]" << std::endl;
        return 0;
    }
    if (url == "standin:empty") {
        std::ofstream out(call.output, std::ios::binary | std::ios::trunc);
        std::cout << "Saved '" << call.output << "' [0]" << std::endl;
        return 0;
    }
    if (url == "standin:missing") return Failure(call, 8, 22, "ERROR 404: Not Found.");
    if (url == "standin:forged") return Failure(call, 8, 22, "ERROR 500: successfully downloaded.");
    if (url == "standin:hang") {
        // Stands for the whole wait: the script must have given a time-out for it to end.
        if (call.timeout.empty()) {
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return Failure(call, 4, 28, "Read error (Connection timed out) after " + call.timeout + " s");
    }
    return Failure(call, 1, 3, "unknown address: " + url);
}
