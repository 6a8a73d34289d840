// Reads one worksheet for the import and writes it back to the program, which runs this under time and
// memory limits: a damaged workbook that crashes or exhausts a reader library takes only this process down.
#include "masterdata/WorkbookProcess.h"

int main(int argc, char** argv) {
    return masterdata::detail::runWorkbookReader(argc, argv);
}
