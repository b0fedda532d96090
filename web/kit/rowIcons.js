// The icons of table rows, each the outline of one 24-unit icon as a single
// path (its shapes one after the other), drawn by `<svg class="row-icon"
// viewBox="0 0 24 24"><path :d="ROW_ICONS.name" /></svg>` with a 2-unit round
// stroke in the text colour (see .row-icon). Two plain elements an icon: a
// long table holds no icon component per row, and no icon that needs a layer
// of its own to be drawn (as a masked one does), which a page transition
// would otherwise have to draw and move one by one.

// A rounded rectangle's outline, as a path from its top edge, clockwise.
const rect = (x, y, w, h, r) =>
  `M${x + r} ${y}h${w - 2 * r}a${r} ${r} 0 0 1 ${r} ${r}v${h - 2 * r}a${r} ${r} 0 0 1-${r} ${r}h-${w - 2 * r}a${r} ${r} 0 0 1-${r}-${r}v-${h - 2 * r}a${r} ${r} 0 0 1 ${r}-${r}z`
// A circle's outline, as two half arcs from its right.
const circle = (cx, cy, r) => `M${cx + r} ${cy}a${r} ${r} 0 1 1-${2 * r} 0a${r} ${r} 0 1 1 ${2 * r} 0`

export const ROW_ICONS = Object.freeze({
  lock: `${rect(3, 11, 18, 11, 2)}M7 11V7a5 5 0 0 1 10 0v4`,
  play: 'M6 3L20 12L6 21L6 3Z',
  copy: `${rect(8, 8, 14, 14, 2)}M4 16c-1.1 0-2-.9-2-2V4c0-1.1.9-2 2-2h10c1.1 0 2 .9 2 2`,
  scissors: `${circle(6, 6, 3)}M8.12 8.12L12 12M20 4L8.12 15.88${circle(6, 18, 3)}M14.8 14.8L20 20`,
  pencil:
    'M21.174 6.812a1 1 0 0 0-3.986-3.987L3.842 16.174a2 2 0 0 0-.5.83l-1.321 4.352a.5.5 0 0 0 .623.622l4.353-1.32a2 2 0 0 0 .83-.497zM15 5l4 4',
  trash: 'M3 6h18M19 6v14c0 1-1 2-2 2H7c-1 0-2-1-2-2V6M8 6V4c0-1 1-2 2-2h4c1 0 2 1 2 2v2M10 11v6M14 11v6',
  send: 'M14.536 21.686a.5.5 0 0 0 .937-.024l6.5-19a.496.496 0 0 0-.635-.635l-19 6.5a.5.5 0 0 0-.024.937l7.93 3.18a2 2 0 0 1 1.112 1.11zM21.854 2.147l-10.94 10.939',
  card: `${rect(2, 5, 20, 14, 2)}M2 10h20`,
  mail: `${rect(2, 4, 20, 16, 2)}M22 7l-8.97 5.7a1.94 1.94 0 0 1-2.06 0L2 7`,
  eye: `M2.062 12.348a1 1 0 0 1 0-.696 10.75 10.75 0 0 1 19.876 0 1 1 0 0 1 0 .696 10.75 10.75 0 0 1-19.876 0${circle(12, 12, 3)}`,
  fileDown: 'M15 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V7ZM14 2v4a2 2 0 0 0 2 2h4M12 18v-6M9 15l3 3 3-3',
})
