// One unit served to many clients. A thread of the host's own owns the
// unit's session and runs the link to it; nothing else touches the session.
// Other threads (the web server's) hand it tasks through a queue that the
// thread empties between frames, and what a task waits for (the unit
// reporting a value, a store going through) is checked after every frame
// until it holds or its time is up. The session is allocated once, with the
// host, never per frame or per request; it lives as long as the host, across
// the port's losses and returns, so that offline edits, the undo history and
// A/B compare stay.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct ParamDesc;
struct UnitSession;

// Called by the link on the unit's thread after every valid frame (`frame`
// true) and otherwise at least every few tens of milliseconds, also while
// the port is closed; true asks the link to end.
using UnitPoll = std::function<bool(bool frame)>;
// Runs the link to the unit on the calling thread until `poll` returns
// true: opens the port (again and again, quietly, while it is missing or
// lost), starts the session when it first opens, reads and answers frames.
using UnitLinkRunner = std::function<void(UnitSession& session, const UnitPoll& poll)>;

class UnitHost {
public:
    using Task = std::function<void(UnitSession& session)>;
    // Runs on the unit's thread after every poll, once the tasks and waits
    // have had their turn: where the program publishes what changed.
    using Observer = std::function<void(UnitSession& session, bool frame)>;

    UnitHost(UnitLinkRunner runner, Observer observer);
    // A host without a thread of its own, for a program whose thread owns
    // `session` and runs its link (the window program's user-interface
    // thread): that thread calls Poll after every frame it handled and
    // whenever `wake` (called from any thread when a task is posted) asks
    // it to. Start and Stop start and end nothing.
    UnitHost(UnitSession& session, Observer observer, std::function<void()> wake);
    ~UnitHost();
    UnitHost(const UnitHost&) = delete;
    UnitHost& operator=(const UnitHost&) = delete;

    void Start();
    // Ends the link and the thread. Tasks still queued run first; waits still
    // running end as not held.
    void Stop();

    // Any thread: `task` runs on the unit's thread between frames.
    void Post(Task task);

    // Unit's thread only. `done` is checked after every poll until it holds
    // (then `then(session, true)`) or `timeoutMs` have passed or the host
    // stops (then `then(session, false)`).
    void Await(std::function<bool(UnitSession&)> done, int timeoutMs,
               std::function<void(UnitSession&, bool held)> then);

    // The thread that owns a hosted session: runs the tasks, the waits and
    // the observer, as after every poll of the link. True once Stop ran.
    bool Poll(bool frame);
    // Unit's thread only: a wait is running, which its time may end.
    bool Waiting() const { return !waits_.empty(); }
    // Tasks run since the start (unit's thread only).
    uint64_t TasksRun() const { return tasksRun_; }

    // Valid frames since the start (unit's thread only).
    uint64_t Frames() const { return frames_; }

    // Before Start only: the session as it starts, for a first snapshot.
    UnitSession& SessionBeforeStart() { return *session_; }

private:
    struct Wait {
        std::function<bool(UnitSession&)> done;
        int64_t deadlineMs;
        std::function<void(UnitSession&, bool)> then;
    };

    void RunTasks();

    UnitLinkRunner runner_;
    Observer observer_;
    std::function<void()> wake_;
    std::unique_ptr<UnitSession> owned_;
    UnitSession* session_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    // Any thread, under the mutex.
    std::mutex mutex_;
    std::vector<Task> queue_;
    // Unit's thread only.
    std::vector<Task> running_;
    std::vector<Wait> waits_;
    uint64_t frames_ = 0;
    uint64_t tasksRun_ = 0;
};

// A client's change of settings, taken as the window program takes the
// user's: through the one user-change rule, the setup becoming unsaved, and
// into the unit's undo history.
struct ClientEdit {
    ParamDesc* record;
    double value;
};
enum class EditHold {
    Dialog,  // values typed or picked: one step of their own, a dialog's hold
    Drag,    // a drag on a client's panel: the drag's hold, one step until EndClientDrag
};
// Applies `edits` in order; the number of records that changed. A Dialog
// edit first ends an open drag.
int ApplyClientEdits(UnitSession& session, const std::vector<ClientEdit>& edits, EditHold hold);
// The end of a client's drag (its release, or a client that went quiet).
void EndClientDrag(UnitSession& session);
