// The reading of a declaration document, the same on every system: what the
// form page writes gives its fields, and anything that is not well-formed
// XML of that shape is foreign, even where the XML parser itself is lenient.
#include "Reopen.h"

#include <gtest/gtest.h>

namespace {

std::string Document(const std::string& boxes, const std::string& before = "",
                     const std::string& after = "") {
  return before +
         "<FORMULARIO><CODIGO_FORMULARIO>8</CODIGO_FORMULARIO><NIT>140</NIT>"
         "<NOMBRE><![CDATA[Pe\xF1" "a & <Hijos>]]></NOMBRE><CASILLAS>" +
         boxes + "</CASILLAS></FORMULARIO>" + after;
}

TEST(Reopen, TheFormPagesDocumentGivesItsFields) {
  CFormFields fields;
  ASSERT_TRUE(ParseDeclarationDocument(
      Document("<CASILLA ID=\"4\">0</CASILLA><CASILLA ID=\"&#53;\">6/7/2002</CASILLA>"
               "<CASILLA ID=\"6\">1 &amp; 2 &lt;3&gt;</CASILLA><CASILLA ID=\"99\">x</CASILLA>",
               "<?xml version=\"1.0\"?><!-- hecho -->\r\n", "\r\n<!-- fin -->"),
      fields));
  const CFormFields expected = {
      {"c2", "140"},      {"c3", "Peña & <Hijos>"}, {"c4", ""},
      {"c5", "6/7/2002"}, {"dia5", "06"},           {"mes5", "07"},
      {"anio5", "2002"},  {"c6", "1 & 2 <3>"},
  };
  EXPECT_EQ(fields, expected);
}

TEST(Reopen, WhatIsNotTheFormPagesWellFormedDocumentIsForeign) {
  const std::string cases[] = {
      Document("<CASILLA ID=\"4\">19&nbsp;</CASILLA>"),           // an entity never defined
      Document("<CASILLA ID=\"4\">19&#0;</CASILLA>"),             // no character
      Document("<CASILLA ID=\"4\">1\x01</CASILLA>"),               // a control character
      Document("<CASILLA ID=\"4\" ID=\"5\">1</CASILLA>"),         // an attribute twice
      Document("<CASILLA ID=\"4\">1</CASILLA>", "", "<FORMULARIO/>"),  // two roots
      Document("<CASILLA ID=\"4\">1</CASILLA>", "texto"),         // text before the root
      Document("<CASILLA ID=\"4\">1</CASILLA>", "", "texto"),     // text after it
      Document("<CASILLA ID=\"4\">1</CASILLA>", "<!DOCTYPE FORMULARIO>"),
      Document("<CASILLA ID=\"4\">1<b/></CASILLA>"),              // an element in a value
      Document("<CASILLA ID=\"4\">1</CASILLA><CASILLA ID=\"4\">2</CASILLA>"),  // a box twice
      Document("<CASILLA ID=\"4\">1</CASILA>"),                   // tags that do not match
      Document("<CASILLA ID=\"4\">1</CASILLA>").substr(0, 120),   // cut short
      "<OTRO><NIT>1</NIT><CASILLAS/></OTRO>",
  };
  for (const std::string& document : cases) {
    CFormFields fields = {{"antes", "1"}};
    EXPECT_FALSE(ParseDeclarationDocument(document, fields)) << document;
    EXPECT_EQ(fields.size(), 1u);
  }
}

}  // namespace
