// Descriptors 0, 1 and 2 belong to the standard streams, closed or not.
#pragma once

// Any of descriptors 0-2 that is closed is taken by /dev/null, opened the
// other way round from the stream's use (standard input for writing, the
// outputs for reading), so that the program's own use of the stream fails as
// it does on a closed descriptor (EBADF) and is reported the same way, while
// no file opened later can take the number and receive what was meant for the
// stream: pages in the trace file, a report in a snapshot. To be called
// before anything else is opened.
void occupyClosedStandardStreams();
