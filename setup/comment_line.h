// A setup's comment is one line of the setup file: a line break in it would
// end the comment there and start a line the reader takes for something
// else, and the CR of a file written with CRLF line ends is no part of it.
#pragma once

// Makes `text` one line in place: each run of CR and LF characters inside
// it becomes one blank, runs at its start or end are dropped. Returns the
// new length.
int MakeCommentOneLine(char* text);
