#include "design/net_config.h"

namespace laytint {
// Not built yet.
void ReadNetConfig(const std::string&, NetColourNumbers&, const ProgressFn&) {}
void ReadNetSection(LineReader&, NetColourNumbers&) {}
}  // namespace laytint
