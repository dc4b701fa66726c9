/*
 * Holds the UTF-8 text of each message identifier in one constant table, in the same order as the
 * identifiers. A compile-time check confirms that each entry's identifier equals its position.
 * That lets MessageText find a text by indexing rather than searching. Format reads such a text
 * once, left to right, and puts the given values in place of "%1" to "%3".
 */
#include "Messages.h"

namespace {

// Pairs an identifier with its text. The identifier is not used for lookup; it is kept only so
// that InOrder can check that it matches the entry's position.
struct CEntry {
  Msg id;
  const char* text;
};

// In the order of the identifiers, which MessageText relies on.
constexpr CEntry kCatalog[] = {
    {Msg::CaptionFolder, "Zadevadizi57"},
    {Msg::CaptionRequest, "Zedovazive ZEQ-57"},
    {Msg::CaptionCopy, "ZEQ-57"},
    {Msg::CaptionSave, "Zedovazive 57"},

    {Msg::FolderMissing,
     "Error:\nEl Directorio Especificado no existe, \nCorrija ingresando un directorio existente"},
    {Msg::FileNotCreated, "Error:\nNo pudo crearse el archivo de la declaración."},
    {Msg::FileNotWritten,
     "Error:\nNo pudo escribirse el archivo con los datos de su declaracion, verifique que tenga "
     "permisos de escritura."},
    {Msg::CopyNotWritten,
     "Error:\nNo pudo crearse el archivo htm, por lo que no podra visualizar su declaración "
     "posteriormente por lo que se le recomienda la imprima por medio del Menu \"Archivo\" "
     "opcion \"Imprimir\" o bien el boton correspondiente en el toolbar"},
    {Msg::Success,
     "Sr. Contribuyente:\nDel formulario que Ud. acaba de llenar, ha sido generado el archivo con "
     "los datos a presentar en su declaracion y este ha sido guardado con el siguiente nombre %1. "
     "Ahora Ud. puede presentarlo a través de Internet, o bien llevarlo en un diskette a una "
     "ventanilla o kiosko de autoservicio de su banco más cercano. Tambien se ha guardado una "
     "copia con el mismo nombre con extension \"htm\" para su visualización posterior. Ahora "
     "puede salirse del formulario, crear uno nuevo o bien imprimir el actual, estas opciones se "
     "encuentra en el menu \"Archivo\" o bien en el toolbar."},
    {Msg::CopySaved, "Copia para visualización guardada en %1"},
    {Msg::NothingToSave,
     "Error:\n No puede salvarse la información, antes debe de generarse presionando \n el boton "
     "Generar del Zedovazive"},
    {Msg::BadNit,
     "Error:\nEl NIT del contribuyente está vacío o contiene caracteres que no pueden usarse en "
     "el nombre de un directorio, por lo que no se ha generado el archivo de la declaración."},
    {Msg::BadFormNumber,
     "Error:\nEl número de formulario está vacío o contiene caracteres que no pueden usarse en "
     "el nombre de un archivo, por lo que no se ha generado el archivo de la declaración."},
    {Msg::NitTooLong,
     "Error:\nEl NIT del contribuyente es demasiado largo para usarse como nombre de un "
     "directorio, por lo que no se ha generado el archivo de la declaración."},
    {Msg::FormNumberTooLong,
     "Error:\nEl número de formulario es demasiado largo para usarse como nombre de un archivo, "
     "por lo que no se ha generado el archivo de la declaración."},
    {Msg::PathTooLong,
     "Error:\nLa ruta del archivo de la declaración en el directorio elegido es demasiado larga, "
     "por lo que no se ha generado el archivo de la declaración. \nCorrija eligiendo un "
     "directorio con una ruta más corta."},
    {Msg::EmptyDocument,
     "Error:\nLos datos de la declaración están vacíos, por lo que no se ha generado el archivo "
     "de la declaración."},
    {Msg::TooLarge,
     "Error:\nLos datos de la declaración exceden el tamaño permitido, por lo que no se ha "
     "generado el archivo de la declaración."},
    {Msg::SnapshotTooLarge,
     "Error:\nLa copia de la declaración que entregó el formulario es más grande que cualquiera "
     "que el formulario pueda producir, por lo que no se ha generado el archivo de la "
     "declaración."},
    {Msg::NotSealed,
     "Error:\nNo pudieron sellarse los datos de la declaración, por lo que no se ha generado el "
     "archivo de la declaración."},

    {Msg::ReopenMissing,
     "Error:\nNo se encontró el archivo \"%1\".\n"
     "Compruebe que la ruta y el nombre del archivo son correctos."},
    {Msg::ReopenMissingBesideCopy,
     "Error:\nNo se encontró el archivo de la declaración \"%1\", que debe estar junto a la "
     "copia \"%2\" que Ud. eligió. Sin ese archivo la declaración no puede abrirse; genérela "
     "de nuevo."},
    {Msg::ReopenFolder,
     "Error:\n\"%1\" es una carpeta, no un archivo de declaración.\n"
     "Elija el archivo de la declaración, cuyo nombre comienza con \"ZEQ-\"."},
    {Msg::ReopenNotPlain,
     "Error:\n\"%1\" no es un archivo normal (es una tubería, un dispositivo u otro archivo "
     "especial), por lo que no puede abrirse como declaración.\n"
     "Elija el archivo de la declaración, cuyo nombre comienza con \"ZEQ-\"."},
    {Msg::ReopenUnreadable,
     "Error:\nNo pudo leerse el archivo \"%1\".\nCompruebe que tiene permiso para leerlo."},
    {Msg::ReopenEmpty,
     "Error:\nEl archivo \"%1\" está vacío: no contiene ninguna declaración.\n"
     "Si es un archivo que Ud. generó, se dañó después de generarse; genere la declaración de "
     "nuevo."},
    {Msg::ReopenDamaged,
     "Error:\nEl archivo de la declaración \"%1\" está dañado: fue cambiado o cortado después "
     "de generarse, por lo que tampoco puede presentarse.\nGenere la declaración de nuevo.\n"
     "(Detalle: %2)"},
    {Msg::ReopenLineEnds,
     "Error:\nEl archivo de la declaración \"%1\" está dañado: sus saltos de línea fueron "
     "cambiados después de generarse, por ejemplo al copiarlo como texto, por lo que tampoco "
     "puede presentarse.\nCópielo de nuevo sin convertirlo o genere la declaración de nuevo."},
    {Msg::ReopenForeign,
     "Error:\nEl archivo \"%1\" no contiene una declaración ZEQ-57.\n"
     "Elija el archivo de la declaración, cuyo nombre comienza con \"ZEQ-\"."},

    {Msg::ToolUsage,
     "Uso:\n"
     "  zeq57-seal seal DOCUMENTO SELLADO\n"
     "      Sella el documento de la declaración y escribe el archivo sellado.\n"
     "  zeq57-seal verify [--show] ARCHIVO...\n"
     "      Comprueba cada archivo sellado; con --show muestra además el documento\n"
     "      y las dos sumas de control.\n"
     "  zeq57-seal --help | --version\n"
     "\n"
     "Opciones:\n"
     "  -h, --help     Muestra esta ayuda y termina.\n"
     "  -v, --version  Muestra la versión y termina.\n"},
    {Msg::ToolError, "Error: %1\n"},
    {Msg::ToolEmptyDocument, "Error: El documento \"%1\" está vacío; no hay nada que sellar.\n"},
    {Msg::ToolTooLarge,
     "Error: El documento \"%1\" es demasiado grande: su texto sellado tendría %2 caracteres y "
     "no puede pasar de %3.\n"},
    {Msg::ToolNotSealed, "Error: No pudo sellarse el documento \"%1\" (falta memoria).\n"},
    {Msg::ToolSealed, "%1: Sellado en \"%2\" (%3 caracteres).\n"},
    {Msg::ToolFileEmpty, "%1: El archivo está vacío.\n"},
    {Msg::ToolVerified, "%1: OK\n"},
    {Msg::ToolStampChecksum, "Suma de control del sello: %1\n"},
    {Msg::ToolDocumentChecksum, "Suma de control del documento: %1\n"},
    {Msg::ToolDocumentFollows, "Documento (%1 bytes):\n"},
    {Msg::ToolNoMemory, "Error: no hubo memoria suficiente.\n"},
    {Msg::ToolMissing, "No existe el archivo \"%1\"."},
    {Msg::ToolNotAFile, "\"%1\" es %2, no un archivo."},
    {Msg::ToolKindFolder, "una carpeta"},
    {Msg::ToolKindPipe, "una tubería con nombre (FIFO)"},
    {Msg::ToolKindSocket, "un socket"},
    {Msg::ToolKindDevice, "un dispositivo"},
    {Msg::ToolKindSpecial, "un archivo especial"},
    {Msg::ToolFileTooLarge, "El archivo \"%1\" es demasiado grande: pasa de %2 MiB."},
    {Msg::ToolUnreadable, "No pudo leerse el archivo \"%1\": %2."},
    {Msg::ToolNotCreated, "No pudo crearse el archivo \"%1\": %2."},
    {Msg::ToolNotWritten, "No pudo escribirse el archivo \"%1\": %2."},

    {Msg::DocumentUntitled, "Velnor Zudir"},
    {Msg::AboutCaption, "Acerca de Zadevadizi57"},
    {Msg::AboutName, "DeroroRivav Zadevadizi57 Versión 1.0"},
    {Msg::AboutSecond, "Formulario ZEQ-57: autorizaciones a contadores"},
    {Msg::PageClosed,
     "Error:\nEl formulario se cerró inesperadamente.\nSe ha abierto un formulario nuevo; "
     "los datos que había escrito en él se han perdido."},
};

// Walks the catalog and compares each entry's identifier, as an integer, with its index. It
// returns false at the first mismatch. For example, if FolderMissing (value 4) were listed before
// CaptionSave, index 3 would hold 4 and the check would fail. A missing, repeated or swapped entry
// fails in the same way, because every entry after it moves to a different index.
constexpr bool InOrder() {
  int i = 0;
  for (const CEntry& entry : kCatalog) {
    if (static_cast<int>(entry.id) != i++) return false;
  }
  return true;
}
// Evaluated at compile time, so a catalog edit that moves entries out of step with the enum stops
// the build. Without it, MessageText would quietly return the text of a neighbouring identifier.
static_assert(InOrder(), "the catalog lists every identifier once, in order");

}  // namespace

// Uses the identifier's integer value directly as the array index. This is correct only because
// the static_assert above has tied each entry's identifier to its position.
std::string_view MessageText(Msg id) { return kCatalog[static_cast<int>(id)].text; }

// Values that are not passed default to empty views, so any placeholder without a value is removed
// from the result rather than left in it.
std::string Format(Msg id, std::string_view first, std::string_view second,
                   std::string_view third) {
  const std::string_view text = MessageText(id);
  const std::string_view values[] = {first, second, third};
  std::string out;
  // Reserves enough room for the case where each value is inserted once. A text that repeats a
  // placeholder makes the string grow beyond this, which append handles.
  out.reserve(text.size() + first.size() + second.size() + third.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only "%1", "%2" and "%3" are recognised. A "%" followed by any other character, such as "%4"
    // or "%%", is copied as it stands. The bound check means a "%" that is the text's last
    // character is also copied, and never read past the end.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '3') {
      // The digit selects the value: '2' - '1' gives 1, so "%2" takes `second`. The value is
      // appended to `out` and never scanned again. So for CopySaved with a first value of "a%2b",
      // the output contains "a%2b" literally.
      out.append(values[text[i + 1] - '1']);
      // Moves past the digit so the loop's own increment resumes after the whole placeholder.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
