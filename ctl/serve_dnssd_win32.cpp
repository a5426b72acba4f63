// DNS-SD on Windows: DnsServiceRegister of dnsapi.dll (Windows 10 and
// later), looked up when serve starts so that the tool still runs on a
// Windows without it, and under Wine, whose dnsapi lacks it.
#include "ctl/serve_dnssd.h"

#include <windows.h>
#include <windns.h>

#include <atomic>

namespace {

constexpr wchar_t DnsApiDll[] = L"dnsapi.dll";
constexpr wchar_t ServiceSuffix[] = L"._http._tcp.local";
constexpr wchar_t HostSuffix[] = L".local";
constexpr char Unavailable[] =
    "DNS-SD: not announced: this Windows has no DnsServiceRegister (Windows 10 and later have it)";
// How long the end waits for the system to take a service back; a system
// that does not answer is not waited for longer.
constexpr DWORD DeregisterWaitMs = 2000;
// DnsServiceRegister's "under way" (DNS_REQUEST_PENDING in the Windows SDK's
// winerror.h, which mingw-w64's lacks).
constexpr DWORD RequestPending = 9506;

using ConstructInstanceFn = decltype(&DnsServiceConstructInstance);
using FreeInstanceFn = decltype(&DnsServiceFreeInstance);
using RegisterFn = decltype(&DnsServiceRegister);
using DeRegisterFn = decltype(&DnsServiceDeRegister);

std::wstring Wide(const std::string& utf8) {
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string SystemText(DWORD code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string out = n > 0 && text != nullptr ? std::string(text, n) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out;
}

// This computer's name as DNS-SD hosts are named ("studio-pc.local").
std::wstring LocalHostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 64] = {};
    DWORD size = static_cast<DWORD>(sizeof name / sizeof name[0]);
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size) || size == 0) return L"";
    return std::wstring(name, size) + HostSuffix;
}

}  // namespace

struct DnsSdAnnouncer::Impl {
    // One registered service. The system calls back on a thread of its own,
    // once when the service is announced (or fails) and once when it is taken
    // back; the request must live until then.
    struct Service {
        Impl* owner = nullptr;
        std::string name;
        PDNS_SERVICE_INSTANCE instance = nullptr;
        DNS_SERVICE_REGISTER_REQUEST request{};
        HANDLE takenBack = nullptr;
        std::atomic<bool> leaving{false};

        void Release(FreeInstanceFn freeInstance) {
            if (instance != nullptr) freeInstance(instance);
            if (takenBack != nullptr) CloseHandle(takenBack);
        }
    };

    HMODULE dll = nullptr;
    ConstructInstanceFn construct = nullptr;
    FreeInstanceFn freeInstance = nullptr;
    RegisterFn registerService = nullptr;
    DeRegisterFn deregister = nullptr;
    Say say = nullptr;
    std::vector<std::unique_ptr<Service>> services;

    ~Impl() {
        for (auto& s : services) {
            s->leaving = true;
            const bool answered = deregister(&s->request, nullptr) == RequestPending &&
                                  WaitForSingleObject(s->takenBack, DeregisterWaitMs) == WAIT_OBJECT_0;
            if (answered) {
                s->Release(freeInstance);
            } else {
                // The system may still call back about it: left to it.
                static_cast<void>(s.release());
            }
        }
        // The library stays loaded: a late callback must find its code.
    }

    static VOID WINAPI OnRegistered(DWORD status, PVOID context, PDNS_SERVICE_INSTANCE) {
        Service& s = *static_cast<Service*>(context);
        if (s.leaving) {
            SetEvent(s.takenBack);
            return;
        }
        const Say say = s.owner->say;
        if (say == nullptr) return;
        say(status == ERROR_SUCCESS ? "DNS-SD: announced as \"" + s.name + "\""
                                    : "DNS-SD: \"" + s.name + "\" not announced: " + SystemText(status));
    }

    // False with the reason when the system refuses at once.
    bool Register(uint16_t port, const std::wstring& host, const std::string& name, size_t number,
                  std::string* error) {
        const std::wstring unit = std::to_wstring(number);
        PCWSTR keys[] = {L"path", L"unit"};
        PCWSTR values[] = {L"/", unit.c_str()};
        auto s = std::make_unique<Service>();
        s->owner = this;
        s->name = name;
        s->instance = construct((Wide(name) + ServiceSuffix).c_str(), host.c_str(), nullptr, nullptr, port, 0, 0, 2,
                                keys, values);
        s->takenBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (s->instance == nullptr || s->takenBack == nullptr) {
            *error = "DNS-SD: not announced: " + SystemText(GetLastError());
        } else {
            s->request.Version = DNS_QUERY_REQUEST_VERSION1;
            s->request.pServiceInstance = s->instance;
            s->request.pRegisterCompletionCallback = OnRegistered;
            s->request.pQueryContext = s.get();
            const DWORD r = registerService(&s->request, nullptr);
            if (r == RequestPending) {
                services.push_back(std::move(s));
                return true;
            }
            *error = "DNS-SD: not announced: " + SystemText(r);
        }
        s->Release(freeInstance);
        return false;
    }
};

DnsSdAnnouncer::DnsSdAnnouncer() : impl_(std::make_unique<Impl>()) {}
DnsSdAnnouncer::~DnsSdAnnouncer() = default;

bool DnsSdAnnouncer::Start(uint16_t port, const std::vector<std::string>& names, Say say, std::string* error) {
    Impl& a = *impl_;
    a.say = say;
    a.dll = LoadLibraryW(DnsApiDll);
    if (a.dll != nullptr) {
        // Typed as the header declares them; the casts only pass through
        // GetProcAddress's generic pointer.
        a.construct = reinterpret_cast<ConstructInstanceFn>(
            reinterpret_cast<void*>(GetProcAddress(a.dll, "DnsServiceConstructInstance")));
        a.freeInstance =
            reinterpret_cast<FreeInstanceFn>(reinterpret_cast<void*>(GetProcAddress(a.dll, "DnsServiceFreeInstance")));
        a.registerService =
            reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(GetProcAddress(a.dll, "DnsServiceRegister")));
        a.deregister =
            reinterpret_cast<DeRegisterFn>(reinterpret_cast<void*>(GetProcAddress(a.dll, "DnsServiceDeRegister")));
    }
    if (a.construct == nullptr || a.freeInstance == nullptr || a.registerService == nullptr || a.deregister == nullptr) {
        *error = Unavailable;
        return false;
    }
    const std::wstring host = LocalHostName();
    if (host.empty()) {
        *error = "DNS-SD: not announced: this computer's name is unknown: " + SystemText(GetLastError());
        return false;
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (!a.Register(port, host, names[i], i + 1, error)) return false;
    return true;
}
