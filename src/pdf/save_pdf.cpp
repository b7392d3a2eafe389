#include "pdf/save_pdf.h"

namespace laytint {
// Not built yet.
SaveOutcome SavePdf(const SaveJob&, const SaveBody&) { return {}; }
std::string FLNAME_GEN(const std::string&, const std::string& stem) { return stem; }
}  // namespace laytint
