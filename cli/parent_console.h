// The windows program on Windows is built without a console of its own (none
// opens beside the windows when it starts from Explorer). Its console runs
// (--report, --lyrics) then write to the console of the prompt that started
// it.
#pragma once

namespace kelvaro {

// Points standard output and error that lead nowhere at the parent's console,
// when there is one; streams redirected to a file or a pipe stay as they are.
void UseParentConsole();

}  // namespace kelvaro
