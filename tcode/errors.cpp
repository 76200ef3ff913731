// The messages of the dialect's errors, and raising one.
#include "tcode/errors.h"

#include "tcode/text.h"

namespace tola::tcode {

// Gives a text for any code, so callers need not check it first. The strings are CP437 bytes, as
// the screen's cells take them: the debugger puts them in its key line without converting them.
std::string error_message(int code) {
  switch (code) {
    case 1: return "NEXT senza FOR";
    case 2: return "Errore di sintassi";
    case 3: return "RETURN senza GOSUB";
    case 4: return "DATA esauriti";
    case 5: return "Chiamata di funzione non valida";
    case 6: return "Overflow";
    case 7: return "Memoria esaurita";
    case 8: return "Numero di riga inesistente";
    case 9: return "Indice fuori dai limiti";
    case 10: return "Definizione duplicata";
    case 11: return "Divisione per zero";
    case 12: return "Comando diretto non ammesso";
    case 13: return "Tipo non corrispondente";
    case 14: return "Spazio per le stringhe esaurito";
    case 15: return "Stringa troppo lunga";
    case 16: return "Espressione di stringhe troppo complessa";
    case 17: return "Impossibile continuare";
    case 18: return "Funzione utente non definita";
    case 19: return "Manca RESUME";
    case 20: return "RESUME senza errore";
    case 22: return "Operando mancante";
    case 23: return "Riga troppo lunga";
    case 24: return "Periferica fuori tempo";
    case 25: return "Guasto della periferica";
    case 26: return "FOR senza NEXT";
    case 27: return "Carta esaurita";
    case 29: return "WHILE senza WEND";
    case 30: return "WEND senza WHILE";
    case 50: return "FIELD oltre il record";
    case 51: return "Errore interno";
    case 52: return "Numero di file errato";
    case 53: return "File non trovato";
    case 54: return "Modo del file errato";
    // \x85 is "à" in CP437. A hex escape takes in every hex digit that follows, so the blank after
    // it matters: it ends the escape before the "a" of the next word.
    case 55: return "File gi\x85 aperto";
    case 57: return "Errore di I/O della periferica";
    case 58: return "File gi\x85 esistente";
    case 61: return "Disco pieno";
    case 62: return "Lettura oltre la fine";
    case 63: return "Numero di record errato";
    case 64: return "Nome di file errato";
    case 66: return "Istruzione diretta nel file";
    case 67: return "Troppi file";
    case 68: return "Periferica non disponibile";
    case 70: return "Permesso negato";
    case 71: return "Disco non pronto";
    case 72: return "Errore del supporto del disco";
    case 74: return "Rinomina tra dischi diversi";
    case 75: return "Accesso negato al percorso o al file";
    case 76: return "Percorso non trovato";
    // Gaps in the numbering, such as 21 and 28, come here, as do zero, negative and larger codes.
    default: return "Errore non stampabile";
  }
}

// Control never returns to the caller. The code travels in the Failure unchecked; one without a
// text of its own gets the default message above.
void raise(int code) { throw Failure(code); }

// Does not return either: it goes through raise, so whoever catches Failure handles it like the
// other errors.
void out_of_data_memory() { raise(err::out_of_memory); }

}  // namespace tola::tcode
