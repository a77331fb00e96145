#include "foundation/molecules/PDBStructure.h"

Atom PDBStructure::FindAtomBySerial(int64_t serial) const
{
    if (serial == 0)
        return Atom();
    for (const Chain& chain : chains)
        for (const Atom& atom : chain.atoms)
            if (atom.serial == serial)
                return atom;
    return Atom();
}
