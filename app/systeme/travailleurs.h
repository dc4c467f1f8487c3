// The program's own workers. Every task the program hands off from the
// interface runs here, never in Qt's global thread pool: Qt's painter splits
// its large fills over that pool and waits for them on the interface's
// thread, so a task of ours occupying its threads (waiting for a file another
// program holds, or a long calculation) froze the whole window meanwhile. On
// a one-core machine that pool has a single thread.
#pragma once

class QThreadPool;

namespace tessamuro::travailleurs {

// The pool of the program's tasks, with at least four threads so that a task
// waiting for a locked file does not hold back the others on a small machine.
// Null once the program is ending.
QThreadPool* pool();

}  // namespace tessamuro::travailleurs
