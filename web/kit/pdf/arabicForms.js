// The contextual forms of the Arabic letters that Unicode encodes as
// presentation forms, for fonts without shaping tables (jsPDF applies none).
// Each letter maps to its forms [isolated, final, initial, medial]: one form
// for a letter that never joins, two for one that joins only to the letter
// before it (right-joining), four for one that joins on both sides.
//
// Written as "letter:isolated:count", the forms of a count being consecutive
// code points (from the Unicode Character Database's compatibility
// decompositions); alef maksura's initial and medial forms lie elsewhere.
const REGULAR =
  '0621:fe80:1 0622:fe81:2 0623:fe83:2 0624:fe85:2 0625:fe87:2 0626:fe89:4 0627:fe8d:2 0628:fe8f:4 0629:fe93:2 ' +
  '062a:fe95:4 062b:fe99:4 062c:fe9d:4 062d:fea1:4 062e:fea5:4 062f:fea9:2 0630:feab:2 0631:fead:2 0632:feaf:2 ' +
  '0633:feb1:4 0634:feb5:4 0635:feb9:4 0636:febd:4 0637:fec1:4 0638:fec5:4 0639:fec9:4 063a:fecd:4 0641:fed1:4 ' +
  '0642:fed5:4 0643:fed9:4 0644:fedd:4 0645:fee1:4 0646:fee5:4 0647:fee9:4 0648:feed:2 064a:fef1:4 0671:fb50:2 ' +
  '0679:fb66:4 067a:fb5e:4 067b:fb52:4 067e:fb56:4 067f:fb62:4 0680:fb5a:4 0683:fb76:4 0684:fb72:4 0686:fb7a:4 ' +
  '0687:fb7e:4 0688:fb88:2 068c:fb84:2 068d:fb82:2 068e:fb86:2 0691:fb8c:2 0698:fb8a:2 06a4:fb6a:4 06a6:fb6e:4 ' +
  '06a9:fb8e:4 06ad:fbd3:4 06af:fb92:4 06b1:fb9a:4 06b3:fb96:4 06ba:fb9e:2 06bb:fba0:4 06be:fbaa:4 06c0:fba4:2 ' +
  '06c1:fba6:4 06c5:fbe0:2 06c6:fbd9:2 06c7:fbd7:2 06c8:fbdb:2 06c9:fbe2:2 06cb:fbde:2 06cc:fbfc:4 06d0:fbe4:4 ' +
  '06d2:fbae:2 06d3:fbb0:2'

export const ARABIC_FORMS = new Map([
  ...REGULAR.split(' ').map((entry) => {
    const [letter, isolated, count] = entry.split(':')
    const first = parseInt(isolated, 16)
    return [parseInt(letter, 16), Array.from({ length: Number(count) }, (_, i) => first + i)]
  }),
  [0x0649, [0xfeef, 0xfef0, 0xfbe8, 0xfbe9]],
])

// Lam followed by a form of alef is written as one ligature: [isolated, final]
// by the alef.
export const LAM = 0x0644
export const LAM_ALEF = new Map([
  [0x0622, [0xfef5, 0xfef6]],
  [0x0623, [0xfef7, 0xfef8]],
  [0x0625, [0xfef9, 0xfefa]],
  [0x0627, [0xfefb, 0xfefc]],
])

// Tatweel and the zero width joiner join on both sides without forms of their own.
export const JOIN_CAUSING = new Set([0x0640, 0x200d])
