// DNS-SD on Linux: the Avahi daemon.
#include "ctl/serve_dnssd.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

namespace {

constexpr char ServiceType[] = "_http._tcp";

}  // namespace

// Everything below runs on Avahi's poll thread once Start has started it,
// or under its lock.
struct DnsSdAnnouncer::Impl {
    // Avahi's threaded poll runs every callback below on its own thread.
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    // Made on the first running state and kept across resets; avahi_client_free frees it too.
    AvahiEntryGroup* group = nullptr;
    uint16_t port = 0;
    std::vector<std::string> names;
    Say say = nullptr;
    // While the daemon stays away the client may report connecting more than once, so the message
    // goes out only once.
    bool toldWaiting = false;

    // The poll thread is stopped first, so no callback can run while the client and the group are
    // being freed.
    ~Impl() {
        if (poll != nullptr) avahi_threaded_poll_stop(poll);
        if (client != nullptr) avahi_client_free(client);  // and the group with it
        if (poll != nullptr) avahi_threaded_poll_free(poll);
    }

    void Tell(const std::string& text) const {
        if (say != nullptr) say(text);
    }

    // Each unit under its name, or the next free one ("QIV-72 Booth #2").
    void Announce(AvahiClient* c) {
        if (group == nullptr) group = avahi_entry_group_new(c, OnGroup, this);
        // A group that already holds services is left as it is; after a collision or a change of
        // host name it has been reset, so it is empty again and is filled afresh.
        if (group == nullptr || !avahi_entry_group_is_empty(group)) return;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string unit = "unit=" + std::to_string(i + 1);
            for (;;) {
                const int r = avahi_entry_group_add_service(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                            static_cast<AvahiPublishFlags>(0), names[i].c_str(),
                                                            ServiceType, nullptr, nullptr, port, "path=/", unit.c_str(),
                                                            nullptr);
                // A local name clash comes back as AVAHI_ERR_COLLISION: the unit is renamed and
                // tried again until it is taken. Any other error leaves that unit out, and the
                // commit below reports the failure.
                if (r != AVAHI_ERR_COLLISION) break;
                Rename(i);
            }
        }
        if (avahi_entry_group_commit(group) < 0)
            Tell(std::string("DNS-SD: not announced: ") + avahi_strerror(avahi_client_errno(c)));
    }

    void Rename(size_t i) {
        // Avahi allocates the new name, so it is copied into names before avahi_free releases it.
        char* next = avahi_alternative_service_name(names[i].c_str());
        Tell("DNS-SD: \"" + names[i] + "\" is taken on the network; announcing \"" + next + "\"");
        names[i] = next;
        avahi_free(next);
    }

    static void OnGroup(AvahiEntryGroup* g, AvahiEntryGroupState state, void* self) {
        Impl& a = *static_cast<Impl*>(self);
        switch (state) {
            case AVAHI_ENTRY_GROUP_ESTABLISHED:
                // The names told are the ones last announced, after any renames.
                for (const std::string& n : a.names) a.Tell("DNS-SD: announced as \"" + n + "\"");
                break;
            case AVAHI_ENTRY_GROUP_COLLISION:
                // The state does not say which service clashed, so every unit is renamed, the
                // group is emptied and Announce adds them all again.
                for (size_t i = 0; i < a.names.size(); ++i) a.Rename(i);
                avahi_entry_group_reset(g);
                a.Announce(avahi_entry_group_get_client(g));
                break;
            case AVAHI_ENTRY_GROUP_FAILURE:
                a.Tell(std::string("DNS-SD: not announced: ") +
                       avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(g))));
                break;
            default:
                break;
        }
    }

    static void OnClient(AvahiClient* c, AvahiClientState state, void* self) {
        Impl& a = *static_cast<Impl*>(self);
        switch (state) {
            case AVAHI_CLIENT_S_RUNNING:
                a.Announce(c);
                break;
            case AVAHI_CLIENT_S_COLLISION:
            case AVAHI_CLIENT_S_REGISTERING:
                // The host's own name changes: announced again once it runs.
                if (a.group != nullptr) avahi_entry_group_reset(a.group);
                break;
            case AVAHI_CLIENT_CONNECTING:
                // The flag stays set afterwards, so a daemon that goes away and comes back later
                // is not reported again.
                if (!a.toldWaiting) a.Tell("DNS-SD: no Avahi daemon running; announcing once one starts");
                a.toldWaiting = true;
                break;
            case AVAHI_CLIENT_FAILURE:
                a.Tell(std::string("DNS-SD: no longer announced: ") + avahi_strerror(avahi_client_errno(c)));
                break;
        }
    }
};

DnsSdAnnouncer::DnsSdAnnouncer() : impl_(std::make_unique<Impl>()) {}
DnsSdAnnouncer::~DnsSdAnnouncer() = default;

bool DnsSdAnnouncer::Start(uint16_t port, const std::vector<std::string>& names, Say say, std::string* error) {
    Impl& a = *impl_;
    a.port = port;
    a.names = names;
    a.say = say;
    a.poll = avahi_threaded_poll_new();
    int e = 0;
    if (a.poll != nullptr)
        a.client = avahi_client_new(avahi_threaded_poll_get(a.poll), AVAHI_CLIENT_NO_FAIL, Impl::OnClient, &a, &e);
    if (a.poll == nullptr || a.client == nullptr || avahi_threaded_poll_start(a.poll) < 0) {
        *error = std::string("DNS-SD: not announced: ") + (e != 0 ? avahi_strerror(e) : "Avahi could not start");
        return false;
    }
    return true;
}
