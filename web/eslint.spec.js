// @vitest-environment node
// The page's import rules (the bridge only from stores, the kit knowing no
// feature, the domains in their order), run through ESLint with the project's
// own configuration over small fixture texts placed where the rule applies.
import { describe, expect, it } from 'vitest'
import { ESLint } from 'eslint'
import { dirname } from 'node:path'
import { fileURLToPath } from 'node:url'

const eslint = new ESLint({ cwd: dirname(fileURLToPath(import.meta.url)) })

async function restrictedImports(filePath, code) {
  const [result] = await eslint.lintText(code, { filePath })
  return result.messages.filter((m) => ['no-restricted-imports', 'no-restricted-syntax'].includes(m.ruleId)).map((m) => m.message)
}

describe('import rules', () => {
  it.each([
    // [file, import, refused]
    ['kit/components/Fixture.js', "import { useTimerStore } from '../../tracking/stores/timer.js'", true],
    ['kit/composables/fixture.js', "import { routes } from '../../app/router.js'", true],
    ['kit/dates-fixture.js', "import Invoices from '@/billing/views/Invoices.vue'", true],
    ['kit/stores/fixture.js', "import { useProjectsStore } from '../../clients/stores/projects.js'", true],
    ['kit/components/Fixture.js', "import { localDate } from '../dates.js'", false],
    ['kit/stores/fixture.js', "import { invoke } from '../bridge.js'", false],
    ['tracking/components/Fixture.js', "import { localDate } from '../../kit/dates.js'", false],
    ['app/fixture.js', "import Timer from '../tracking/views/Timer.vue'", false],
    ['tracking/components/Fixture.js', "import { invoke } from '../../kit/bridge.js'", true],
    ['kit/components/Fixture.js', "import { invoke } from '../bridge.js'", true],
    ['billing/stores/fixture.js', "import { invoke } from '../../kit/bridge.js'", false],
    ['kit/stores/fixture.js', "export { useClientsStore } from '../../clients/stores/clients.js'", true],
    ['kit/components/Fixture.js', "const { useTimerStore } = await import('../../tracking/stores/timer.js')", true],
    ['kit/stores/fixture.js', "const { routes } = await import('@/app/router.js')", true],
    ['kit/pdf/fixture.js', "const { fontUrls } = await import('./fontUrls.js')", false],
    ['tracking/components/Fixture.js', "const { invoke } = await import('../../kit/bridge.js')", true],
    ['tracking/views/Fixture.js', "import ExpensesTab from '../../billing/components/ExpensesTab.vue'", true],
    ['clients/stores/fixture.js', "import { useTrackedAppsStore } from '../../capture/stores/trackedApps.js'", true],
    ['capture/components/Fixture.js', "import SettingRow from '@/settings/components/SettingRow.vue'", true],
    ['billing/fixture.js', "import { isShowableLogo } from '../settings/settingsForm.js'", true],
    ['reports/stores/fixture.js', "const { routes } = await import('../../app/router.js')", true],
    ['tracking/stores/timer/fixture.js', "import { useTrackedAppsStore } from '../../../capture/stores/trackedApps.js'", true],
    ['capture/components/Fixture.js', "import { useEntriesStore } from '../../tracking/stores/entries.js'", false],
    ['settings/fixture.js', "import { useCalendarStore } from '../capture/stores/calendar.js'", false],
    ['reports/stores/fixture.js', "import { invoke } from '../../kit/bridge.js'", false],
    ['billing/pdf/fixture.js', "import { useFontsFor } from '../../kit/pdf/fonts.js'", false],
    ['clients/components/Fixture.js', "import { usePlace } from '../../kit/places.js'", false],
  ])('%s: %s (refused: %s)', async (file, line, refused) => {
    const messages = await restrictedImports(file, `${line}\nexport const used = [${line.match(/\{ (\w+) \}|import (\w+)/).slice(1).find(Boolean)}]\n`)
    expect(messages.length > 0).toBe(refused)
  })
})
