/*
 * Runs the unit's tasks and waits on the one thread that owns the session: either a thread of the
 * host's own, or the owner's thread calling Poll. Other threads reach the host only through Post,
 * which appends to the mutex-guarded queue. Poll swaps the queue out under the lock and runs it
 * without the lock, then checks the waits, then calls the observer. ApplyClientEdits and
 * EndClientDrag turn a client's values into user steps in the undo history.
 */
#include "remote/unit_host.h"

#include <chrono>

#include "link/edit_history.h"
#include "link/unit_session.h"
#include "link/user_change.h"
#include "panel/panel_input.h"

namespace {

// A steady clock is used, so wait deadlines do not move when the wall clock is changed.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

UnitHost::UnitHost(UnitLinkRunner runner, Observer observer)
    : runner_(std::move(runner)), observer_(std::move(observer)), owned_(std::make_unique<UnitSession>()),
      session_(owned_.get()) {
    // The owned session is started with inert seams, so it can be read through SessionBeforeStart
    // before the link has run.
    StartSession(*session_, InertLinkSeams);
}

UnitHost::UnitHost(UnitSession& session, Observer observer, std::function<void()> wake)
    : observer_(std::move(observer)), wake_(std::move(wake)), session_(&session) {}

UnitHost::~UnitHost() { Stop(); }

void UnitHost::Start() {
    // A hosted host has no runner and starts nothing; a second Start while the thread runs does
    // nothing.
    if (!runner_ || thread_.joinable()) return;
    stopping_ = false;
    thread_ = std::thread([this] {
        // The runner calls Poll as its callback and returns once Poll returns true, which happens
        // after Stop has set stopping_.
        runner_(*session_, [this](bool frame) { return Poll(frame); });
        // What is still asked gets its answer.
        RunTasks();
        // Each wait still open ends as not held. This happens on the unit's thread, after the link
        // has ended.
        for (Wait& w : waits_) w.then(*session_, false);
        waits_.clear();
    });
}

void UnitHost::Stop() {
    if (!runner_) {
        // The owner's thread is the unit's: what is still asked goes
        // unanswered, as nobody is left to hear it.
        stopping_ = true;
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
        waits_.clear();
        return;
    }
    // Stop on a host that was never started, or that was already joined, returns at once.
    if (!thread_.joinable()) return;
    stopping_ = true;
    thread_.join();
}

void UnitHost::Post(Task task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A hosted host that has stopped drops the task instead of queueing it.
        if (!runner_ && stopping_) return;
        queue_.push_back(std::move(task));
    }
    // wake is called after the lock is released, so a wake that leads straight to Poll finds the
    // mutex free.
    if (wake_) wake_();
}

void UnitHost::Await(std::function<bool(UnitSession&)> done, int timeoutMs,
                     std::function<void(UnitSession&, bool)> then) {
    // The deadline is fixed at this moment. With a timeout of 0, the wait ends at the next poll
    // unless `done` already holds.
    waits_.push_back({std::move(done), NowMs() + timeoutMs, std::move(then)});
}

void UnitHost::RunTasks() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return;
        // The swap lets tasks run without the lock, so a task may itself Post. Anything posted
        // meanwhile lands in queue_ and runs at the next poll.
        running_.swap(queue_);
    }
    tasksRun_ += running_.size();
    for (Task& t : running_) t(*session_);
    running_.clear();
}

bool UnitHost::Poll(bool frame) {
    if (!runner_ && stopping_) return true;
    if (frame) ++frames_;
    RunTasks();
    if (!waits_.empty()) {
        const int64_t now = NowMs();
        // A finished wait may add another (a store waits for its name next).
        std::vector<Wait> waiting;
        // Waits added by a `then` go into the emptied waits_ ahead of the ones that are still
        // waiting, which are appended afterwards.
        waiting.swap(waits_);
        for (Wait& w : waiting) {
            if (w.done(*session_)) w.then(*session_, true);
            else if (now >= w.deadlineMs) w.then(*session_, false);
            else waits_.push_back(std::move(w));
        }
    }
    // The observer runs last, so it sees what this poll's tasks and waits changed.
    if (observer_) observer_(*session_, frame);
    return stopping_;
}

// A drag joins the step already open, so a run of drag messages makes one undo step. A Dialog edit
// always begins a new step and closes it below.
int ApplyClientEdits(UnitSession& session, const std::vector<ClientEdit>& edits, EditHold hold) {
    const bool drag = hold == EditHold::Drag;
    const StepKind kind = drag ? StepKind::Drag : StepKind::Dialog;
    const int frames = drag ? DragHoldFrames : DialogHoldFrames;
    if (!drag || !UserStepOpen(session)) BeginUserStep(session, kind, frames);
    int changed = 0;
    for (const ClientEdit& e : edits) {
        const double before = e.record->value;
        // A change that ApplyUserChange refuses is neither noted in the history nor counted.
        if (!ApplyUserChange(session, *e.record, e.value, HoldFor(frames), SetupEffect::MarkUnsaved)) continue;
        NoteUserChange(session, *e.record, before, kind, frames);
        ++changed;
    }
    if (!drag) EndUserStep(session);
    return changed;
}

void EndClientDrag(UnitSession& session) { EndUserStep(session); }
