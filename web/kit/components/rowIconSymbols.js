// The pencil and bin that every table row's Edit and Delete show, kept as
// symbols the document holds once; a row draws each as an <svg> with one <use>
// of its symbol, not a whole icon of its own. The symbols go into the document
// the first time a row asks for them, and again should the document have lost
// them (a page that replaced its body).
const SVG = 'http://www.w3.org/2000/svg'

const SYMBOLS = {
  'row-icon-pencil': [
    ['path', { d: 'M21.174 6.812a1 1 0 0 0-3.986-3.987L3.842 16.174a2 2 0 0 0-.5.83l-1.321 4.352a.5.5 0 0 0 .623.622l4.353-1.32a2 2 0 0 0 .83-.497z' }],
    ['path', { d: 'm15 5 4 4' }],
  ],
  'row-icon-trash': [
    ['path', { d: 'M3 6h18' }],
    ['path', { d: 'M19 6v14c0 1-1 2-2 2H7c-1 0-2-1-2-2V6' }],
    ['path', { d: 'M8 6V4c0-1 1-2 2-2h4c1 0 2 1 2 2v2' }],
    ['line', { x1: '10', x2: '10', y1: '11', y2: '17' }],
    ['line', { x1: '14', x2: '14', y1: '11', y2: '17' }],
  ],
}

const element = (name, attributes) => {
  const node = document.createElementNS(SVG, name)
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value)
  return node
}

export function ensureRowIconSymbols() {
  if (typeof document === 'undefined' || document.getElementById('row-icon-pencil')) return
  const holder = element('svg', { 'aria-hidden': 'true', width: '0', height: '0' })
  holder.style.cssText = 'position:absolute;width:0;height:0;overflow:hidden'
  for (const [id, shapes] of Object.entries(SYMBOLS)) {
    const symbol = element('symbol', { id, viewBox: '0 0 24 24' })
    for (const [name, attributes] of shapes) symbol.appendChild(element(name, attributes))
    holder.appendChild(symbol)
  }
  document.body.appendChild(holder)
}
