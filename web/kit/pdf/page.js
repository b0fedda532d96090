// The page of the PDFs: A4 portrait in millimetres from the top left, a new
// page of it, and colours written exactly.
import { jsPDF } from 'jspdf'

export const PAGE_WIDTH = 210
export const PAGE_HEIGHT = 297

// A new document of A4 portrait pages in millimetres, its streams compressed
// (an embedded font's subset keeps tables as long as the whole font's);
// `options` as jsPDF takes them.
export const newA4Document = (options = {}) => new jsPDF({ orientation: 'portrait', unit: 'mm', format: 'a4', compress: true, ...options })

// Adds an A4 portrait page to a document.
export const addA4Page = (doc) => doc.addPage('a4', 'portrait')

// The three components of a colour ("#rrggbb", or [r, g, b] from 0 to 255) as
// texts jsPDF writes unchanged: it would write numbers with two decimals and
// shift a colour by one step ("#F59E0B" would become #F59E0A).
export function exactComponents(color) {
  const rgb = Array.isArray(color) ? color : [1, 3, 5].map((i) => parseInt(color.slice(i, i + 2), 16))
  return rgb.map((v) => String(Number((v / 255).toFixed(4))))
}
