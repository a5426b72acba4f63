/*
 * Implements the link seams over a FakeSeams that every callback gets back through the context
 * pointer FakeLinkSeams puts first. Reads hand out portInput from portInputPos onward. Writes are
 * refused while refuseWrites lasts, then recorded. Redraws are recorded and title updates counted,
 * with record off keeping the vectors from growing.
 */
#include "tests/fakes.h"

FakeSeams Fake;

void ResetFakes() { Fake = FakeSeams{}; }

namespace {

int FakeRead(void* context, uint8_t* buffer, int capacity) {
    FakeSeams& fake = *static_cast<FakeSeams*>(context);
    ++fake.portReads;
    const size_t left = fake.portInput.size() - fake.portInputPos;
    size_t n = left;
    if (n > static_cast<size_t>(capacity)) n = static_cast<size_t>(capacity);
    // A piece is bounded by both capacity and readChunk: 10 bytes left with capacity 4 and
    // readChunk 7 gives 4, and nothing left gives 0.
    if (n > static_cast<size_t>(fake.readChunk)) n = static_cast<size_t>(fake.readChunk);
    for (size_t i = 0; i < n; ++i) buffer[i] = fake.portInput[fake.portInputPos + i];
    fake.portInputPos += n;
    return static_cast<int>(n);
}

bool FakeWrite(void* context, const uint8_t* bytes, int count) {
    FakeSeams& fake = *static_cast<FakeSeams*>(context);
    if (fake.refuseWrites > 0) {
        --fake.refuseWrites;
        return false;
    }
    if (fake.record) fake.written.emplace_back(bytes, bytes + count);
    return true;
}

void FakeRedraw(void* context, PanelTarget target, ParamDesc* table, int count, int panelType) {
    FakeSeams& fake = *static_cast<FakeSeams*>(context);
    if (fake.record) fake.redraws.push_back({target, table, count, panelType});
}

void FakeTitle(void* context) { ++static_cast<FakeSeams*>(context)->titleUpdates; }

}  // namespace

LinkSeams FakeLinkSeams(FakeSeams& fake) { return {&fake, FakeRead, FakeWrite, FakeRedraw, FakeTitle}; }
