// @vitest-environment node
// The import circle check over small trees written for the test.
import { afterEach, describe, expect, it } from 'vitest'
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { findCycles, importGraph } from './importCycles.js'

let root
function tree(files) {
  root = mkdtempSync(join(tmpdir(), 'import-cycles-'))
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(root, path)), { recursive: true })
    writeFileSync(join(root, path), text)
  }
  return findCycles(importGraph(root))
}
afterEach(() => rmSync(root, { recursive: true, force: true }))

describe('import circles', () => {
  it.each([
    ['a line of imports', { 'kit/a.js': "import { b } from './b.js'", 'kit/b.js': "export { c } from '../app/c.js'", 'app/c.js': 'export const c = 1' }, []],
    ['two modules', { 'kit/a.js': "import { b } from './b.js'", 'kit/b.js': "import { a } from './a.js'" }, [['kit/a.js', 'kit/b.js']]],
    [
      'a component and a store, by a dynamic import and the "@/" path',
      {
        'billing/stores/s.js': "const { draw } = await import('../pdf/draw.js')",
        'billing/pdf/draw.js': "import {\n  useS,\n} from '@/billing/stores/s.js'",
        'billing/V.vue': "<script setup>\nimport { useS } from './stores/s.js'\n</script>",
      },
      [['billing/pdf/draw.js', 'billing/stores/s.js']],
    ],
    ['three modules through a re-export', { 'a.js': "export * from './b.vue'", 'b.vue': "<script>\nimport './c.js'\n</script>", 'c.js': "import a from './a.js'" }, [['a.js', 'b.vue', 'c.js']]],
    ['a module importing itself', { 'a.js': "import './a.js'" }, [['a.js']]],
    ['an import in a comment, and packages', { 'a.js': "// import './b.js'\nimport { ref } from 'vue'", 'b.js': "import './a.js'" }, []],
  ])('%s', (_, files, cycles) => {
    expect(tree(files)).toEqual(cycles)
  })
})
