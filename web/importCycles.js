// The page's import graph and its circles: no module may import, directly or
// through others, a module that imports it back. Static imports, re-exports
// and dynamic import() of a written path count alike. `node importCycles.js`
// prints each circle and fails when there is one (the page's lint runs it).
import { readdirSync, readFileSync } from 'node:fs'
import { dirname, join, relative, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const SKIPPED_FOLDERS = new Set(['node_modules', 'dist'])

// Every .js and .vue file under `root`, as paths relative to it.
function sourceFiles(root, folder = root) {
  const files = []
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    if (entry.isDirectory()) {
      if (!SKIPPED_FOLDERS.has(entry.name) && !entry.name.startsWith('.')) files.push(...sourceFiles(root, join(folder, entry.name)))
    } else if (/\.(js|vue)$/.test(entry.name)) {
      files.push(relative(root, join(folder, entry.name)))
    }
  }
  return files
}

const IMPORTS = [
  /\bimport\s*(?:[\w$*{}\s,]+?\s*from\s*)?['"]([^'"]+)['"]/g,
  /\bexport\s*(?:\*(?:\s*as\s+[\w$]+)?|\{[^}]*\})\s*from\s*['"]([^'"]+)['"]/g,
  /\bimport\s*\(\s*['"]([^'"]+)['"]\s*\)/g,
]

// The paths a module's text imports, as written; comments left out, and of a
// single-file component only its scripts.
export function importedPaths(text, isComponent = false) {
  const code = (isComponent ? [...text.matchAll(/<script\b[^>]*>([\s\S]*?)<\/script>/g)].map((m) => m[1]).join('\n') : text)
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/(^|[^:'"`\\])\/\/.*$/gm, '$1')
  return IMPORTS.flatMap((pattern) => [...code.matchAll(pattern)].map((m) => m[1]))
}

// The file an import names, relative to `root`; null for a package or anything outside.
function target(root, from, path) {
  let file
  if (path.startsWith('@/')) file = resolve(root, path.slice(2))
  else if (path.startsWith('.')) file = resolve(root, dirname(from), path)
  else return null
  const inside = relative(root, file)
  return inside.startsWith('..') ? null : inside
}

// file -> the files of the tree it imports.
export function importGraph(root) {
  const files = sourceFiles(root)
  const known = new Set(files)
  const graph = new Map()
  for (const file of files) {
    const text = readFileSync(join(root, file), 'utf8')
    const targets = importedPaths(text, file.endsWith('.vue'))
      .map((path) => target(root, file, path))
      .filter((t) => t !== null && known.has(t))
    graph.set(file, [...new Set(targets)])
  }
  return graph
}

// The circles of a graph: each group of files that reach each other (two or
// more, or one importing itself), its files sorted (Tarjan's components).
export function findCycles(graph) {
  let counter = 0
  const index = new Map()
  const low = new Map()
  const stack = []
  const onStack = new Set()
  const cycles = []
  function visit(node) {
    index.set(node, counter)
    low.set(node, counter)
    counter++
    stack.push(node)
    onStack.add(node)
    for (const next of graph.get(node) ?? []) {
      if (!index.has(next)) {
        visit(next)
        low.set(node, Math.min(low.get(node), low.get(next)))
      } else if (onStack.has(next)) {
        low.set(node, Math.min(low.get(node), index.get(next)))
      }
    }
    if (low.get(node) !== index.get(node)) return
    const group = []
    let member
    do {
      member = stack.pop()
      onStack.delete(member)
      group.push(member)
    } while (member !== node)
    if (group.length > 1 || (graph.get(node) ?? []).includes(node)) cycles.push(group.sort())
  }
  for (const node of [...graph.keys()].sort()) if (!index.has(node)) visit(node)
  return cycles
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = dirname(fileURLToPath(import.meta.url))
  const graph = importGraph(root)
  const cycles = findCycles(graph)
  for (const cycle of cycles) console.error(`Import circle: ${cycle.join(' <-> ')}`)
  console.log(`${graph.size} modules, ${cycles.length} import circles`)
  process.exit(cycles.length ? 1 : 0)
}
