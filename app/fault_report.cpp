#include "app/fault_report.h"

#include <string>
#include <vector>

#include "app/post_text.h"
#include "platform/files.h"

namespace scrawlx {

void ReportFault(App& app, std::string_view fault) {
  if (app.Os.Local.Present() && platform::StandardErrorIsTerminal()) return;
  std::vector<int> caller = CallerDescriptors(app.Setup);
  // A path read from a link may hold any byte; the log gets none of the controls.
  platform::LogLine("scrawlx: " + WithoutControlBytes(fault), caller);
}

}  // namespace scrawlx
