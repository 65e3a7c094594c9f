#pragma once

namespace meddesk {

class Connection;

// The command time-out of the connection's statements in seconds; 0 means none. The server kind
// sets the session's statement_timeout; the file kind sets how long a statement waits for a
// locked database (0: the connection's own time-out). A negative value throws
// std::invalid_argument.
void ApplyCommandTimeout(Connection &db, int seconds = 0);
// The session's command time-out as the database reports it: statement_timeout in
// milliseconds on the server kind, busy_timeout in milliseconds on the file kind.
int CommandTimeoutMs(Connection &db);

} // namespace meddesk
