/*
 * Builds the viewable copy of a page snapshot by putting it between a fixed HTML header and
 * trailer. The header and trailer are views into static storage, so they stay valid for the whole
 * run. FramedCopy joins header, snapshot and trailer into one owned string.
 */
#include "CopyFrame.h"

std::string_view CopyFrameHeader() {
  // The form page's own rules on one line, with right alignment for the read
  // only and highlighted inputs so that amounts look as they did on screen.
  static constexpr char kHeader[] =
      "<html>\n"
      "<STYLE> TD.fondo{BACKGROUND-COLOR: #a3c9ff} P{FONT-FAMILY: Verdana;FONT-SIZE: 10px;TEXT-ALIGN: center}"
      " TD.izq{ TEXT-ALIGN: left} TD.der{ TEXT-ALIGN: right} TD.fondoder{ BACKGROUND-COLOR: #a3c9ff;TEXT-ALIGN: right} "
      " P.izq{ FONT-FAMILY: Verdana; FONT-SIZE: 10px; TEXT-ALIGN: left } TD.particular{ FONT-FAMILY: Verdana } "
      " TD{BACKGROUND-COLOR: #ffffdc; FONT-FAMILY: Verdana; FONT-SIZE: 8pt; TEXT-ALIGN: center }"
      " TABLE{ FONT-FAMILY: Verdana; WIDTH: 100% } INPUT.lectura{ BACKGROUND-COLOR: #ffffdc; TEXT-ALIGN: right}"
      " INPUT.resaltado{BACKGROUND-COLOR: #ffffdc; FONT-FAMILY: Verdana; FONT-SIZE: 13pt; TEXT-ALIGN: right} INPUT.der{ TEXT-ALIGN: right} "
      " BODY { FONT-FAMILY: Verdana} TD.fondoizq{ BACKGROUND-COLOR: #a3c9ff; TEXT-ALIGN: left }"
      " DIV { FONT-FAMILY: Verdana; FONT-SIZE: 8pt} </STYLE>"
      "<head>\n"
      "<title>Zedovazive ZEQ-No. 57</title>\n"
      "</head>\n"
      "<body>\n";
  // sizeof counts the array's terminating zero, so one is taken off to keep it out of the view.
  return {kHeader, sizeof kHeader - 1};
}

std::string_view CopyFrameTrailer() { return "</body>\n</html>\n"; }

std::string FramedCopy(std::string_view snapshot) {
  std::string copy;
  // The reserve is the exact total, for example header plus a 100-byte snapshot plus 16, so none
  // of the three appends reallocates.
  copy.reserve(CopyFrameHeader().size() + snapshot.size() + CopyFrameTrailer().size());
  copy.append(CopyFrameHeader()).append(snapshot).append(CopyFrameTrailer());
  return copy;
}
