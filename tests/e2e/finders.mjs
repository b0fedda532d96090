// Finding elements of the page by a selector and, when given, their trimmed
// text, and going to a screen.
import { clicksReceived, describeSeen } from './clicks.mjs'

// Whether the screen of the route with this path has drawn its content: the
// router is on the route, the screen before has left (no element of the main
// region in the page transition's leave classes), the main region holds the
// route's own screen, nothing in it is still loading (aria-busy), and the
// frame has announced the navigation (it moves the focus at the same moment).
// The new screen's entrance may still run: it moves the screen by a few
// pixels, and on a loaded machine its two frames can take seconds. Answers
// true, or what is still awaited ("the page" while a page loading again has
// not mounted its app yet).
const SCREEN_DRAWN = `
  const [path] = arguments
  const vue = document.getElementById('app')?.__vue_app__
  if (!vue) return 'the page'
  const router = vue.config.globalProperties.$router
  const route = router.currentRoute.value
  if (route.path !== path || location.hash.split('?')[0] !== '#' + path) return 'the route (at ' + location.hash + ')'
  const main = document.getElementById('main-content')
  if (main.querySelector('.page-leave-active')) return 'the screen before to leave'
  const root = route.matched.at(-1)?.instances.default?.$el
  if (!root?.isConnected || !main.contains(root)) return 'the screen'
  if (main.querySelector('[aria-busy="true"]')) return 'its data'
  const name = typeof route.name === 'string' && route.name ? route.name : 'Hourwick'
  return document.getElementById('route-announcer')?.textContent === 'Navigated to ' + name || 'the announcement'`

// Sets the hash; the announcement is cleared first, so that the one of this
// navigation is the one waited for (unless the page is on that route already,
// when no navigation follows).
const NAVIGATE = `
  const [hash] = arguments
  if (location.hash === hash) return
  const announcer = document.getElementById('route-announcer')
  if (announcer) announcer.textContent = ''
  location.hash = hash`

// Whether the page stands still: no element in a transition's classes and no
// transition or animation of the page running to an end (endless ones, as a
// spinner's, do not count).
const STILL = `
  if ([...document.querySelectorAll('body *')].some((e) => /-(enter|leave)-(from|active|to)\\b/.test(e.getAttribute('class') ?? ''))) return false
  return !document.getAnimations().some((a) => a.playState === 'running' && a.effect?.getComputedTiming().endTime !== Infinity)`

// Whether an element still moves: a transition or animation runs to an end
// (endless ones, as a spinner's, do not count) on it, on an element around
// it, or anywhere in the dialog it stands in: a dialog sized by its content
// moves its buttons while that content grows (the receipt viewer's header
// follows the zoomed receipt's width).
const MOVING = `const [element] = arguments
  const dialog = element.closest('[role="dialog"], [role="alertdialog"]')
  return document.getAnimations().some((a) => {
    const target = a.effect?.target
    return a.playState === 'running' && a.effect.getComputedTiming().endTime !== Infinity &&
      !!target && (target.contains(element) || !!dialog?.contains(target))
  })`

// Whether the element still moves (see MOVING).
export const moving = (element) => element.getDriver().executeScript(MOVING, element)

// Clicks the element that `find` answers, once there and standing still; a
// dialog or list still fading in or out, or a toast standing over it, takes a
// click for a moment, so the click is tried again until it lands (`onTaken`
// runs in between, to move what stood in the way). A click aimed at an element
// that still moves (a toast sliding in) would land beside it, and WebDriver
// would report it done.
export function clickFound(until, what, find, onTaken = async () => {}) {
  return until(`a click on ${what} that lands`, async () => {
    const element = await until(what, find)
    if (await moving(element)) return false
    try {
      await element.click()
      return true
    } catch (error) {
      if (error.name !== 'ElementClickInterceptedError') throw error
      await onTaken()
      return false
    }
  }, 60000, 200)
}

// Clicks as clickFound does, until `done()` answers true: for a click whose
// effect comes late or not at all although the page received it (each click
// is seen to reach the page, see clicks.mjs). A click with no effect in
// `waitMs` is made again, up to three clicks, each miss written to the output
// with what the page received. `done` must stay false until a click took.
export async function clickUntil(until, what, find, done, waitMs = 15000) {
  for (let attempt = 1; ; attempt++) {
    const element = await until(what, find)
    await clickFound(until, what, find)
    try {
      return await until(`the effect of a click on ${what}`, done, waitMs)
    } catch (error) {
      const received = await clicksReceived(element.getDriver())
      error.message += `; click ${attempt} of 3; the page received ${received ? describeSeen(received.seen) : 'nothing (it went away)'}`
      if (attempt === 3) throw error
      console.log(`# ${error.message}; clicking again`)
    }
  }
}

// What may stand open over a screen: dialogs, lists, menus, the tour's card.
const OPEN = '[role="dialog"], [role="alertdialog"], [role="listbox"], [role="menu"], [data-tour-tooltip]'

// `find(css, text)` answers the first matching element or null; `el(css, text)`
// waits for one through the test's own `until(what, check)`. `go(route)` goes
// to '#/x' or '/x' (a query may follow) and waits until that screen has drawn
// its content (a screen loading its data under a busy machine may take a
// while: up to 60 s); with `{ wait: false }` it only sets the hash.
// `settled()` waits until the page stands still and two more frames are drawn
// (software rendering under a virtual display lags), as before a screenshot.
// `clearUp()` closes with Escape, as a user would, what a test that failed
// half-way may have left open over the next one (a few rounds: a form with
// changes asks first). `caughtUp()` answers once the native side has carried
// out every command the page has sent so far: it runs them one at a time, in
// the order they come, so the answer to one more means the others are done
// (for a test that a step wrote nothing).
export function finders(app, until) {
  const find = (css, text = null) =>
    app.script(
      `const [css, text] = arguments
       return [...document.querySelectorAll(css)].find((e) => text === null || e.textContent.trim() === text) ?? null`,
      css,
      text,
    )
  const el = (css, text = null) => until(`${css}${text ? ` "${text}"` : ''}`, () => find(css, text))
  const go = async (route, { wait = true } = {}) => {
    const hash = route.startsWith('#') ? route : `#${route}`
    await app.script(NAVIGATE, hash)
    if (!wait) return
    let pending
    await until(`the screen of ${hash}`, async () => {
      pending = await app.script(SCREEN_DRAWN, hash.slice(1).split('?')[0])
      // The page's own first navigation, still under way in a page just
      // started, may take the place of this one: it is made again.
      if (String(pending).startsWith('the route')) await app.script(NAVIGATE, hash)
      return pending === true
    }, 60000)
      .catch((error) => {
        error.message += `, still waiting for ${pending}`
        throw error
      })
  }
  const settled = async () => {
    await until('the page to stand still', () => app.script(STILL), 60000)
    await app.asyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))')
  }
  const clearUp = async () => {
    for (let round = 0; round < 3 && (await app.script('return !!document.querySelector(arguments[0])', OPEN)); round++) {
      await app.driver.actions().sendKeys('\uE00C').perform() // Escape
      await settled()
    }
  }
  const caughtUp = async () => {
    const answer = await app.asyncScript(
      `const done = arguments[0]
       window.__hourwickBridge.invoke('get_platform').then(() => done(true), (error) => done(String(error)))`,
    )
    if (answer !== true) throw new Error(`the page's bridge did not answer: ${answer}`)
  }
  return { find, el, go, settled, clearUp, caughtUp }
}

// For a suite's afterEach: back on the main window, what a failed test left
// open over the next one is closed (see `clearUp`).
export async function clearUpMain(app, until) {
  if (!app?.driver) return
  await app.use('main')
  await finders(app, until).clearUp()
}
