// Clicks and presses that the page is seen to receive. On a machine far busier
// than its cores, a click that WebDriver reports done now and then never
// reaches the page. Before each click the page is told which element it is
// aimed at and notes every pointerdown, pointerup and click it then receives
// (where, on what, and where the aimed element stood at that moment); after
// it, the click counts once a click has reached the aimed element (or the page
// went away with it). A click that did not is made again, up to three in all,
// and each repeat is written to the output with what the page had received.
// A click on a disabled element, or on one that the page has removed since, is
// not made again.

// Installs the notes in the current window's page (once) and aims them at
// `element`; answers what it is, where it stands and whether it is disabled.
const AIM = `const [element] = arguments
  if (!window.__clicksSeen) {
    window.__clicksSeen = []
    // An element by its tag, and by the label or text of the control it is in.
    const name = (e) => {
      const owner = e.closest?.('button, a, [role="button"], [role="option"], [role="menuitem"], [role="tab"]') ?? e
      const label = owner.getAttribute?.('aria-label')
      const text = (owner.textContent ?? '').trim().replace(/\\s+/g, ' ').slice(0, 30)
      return (owner === e ? e.tagName : e.tagName + ' in ' + owner.tagName) + (label ? ' "' + label + '"' : text ? ' (' + text + ')' : '')
    }
    for (const type of ['pointerdown', 'pointerup', 'click']) {
      window.addEventListener(type, (e) => {
        const aim = window.__clickAim
        const box = aim?.isConnected ? aim.getBoundingClientRect() : null
        window.__clicksSeen.push({
          type, at: [Math.round(e.clientX), Math.round(e.clientY)], on: name(e.target),
          aimed: !!aim && aim.contains(e.target), box: box && [box.left, box.top, box.width, box.height].map(Math.round),
        })
      }, true)
    }
  }
  window.__clickAim = element
  window.__clicksSeen.length = 0
  const r = element.getBoundingClientRect()
  const label = element.getAttribute('aria-label')
  return { what: element.tagName + (label ? ' "' + label + '"' : ' (' + element.textContent.trim().replace(/\\s+/g, ' ').slice(0, 30) + ')'),
    box: [r.left, r.top, r.width, r.height].map(Math.round), disabled: element.matches(':disabled') }`

// What the page received since the aim: null when the page has gone (a new
// document, a closed window) and with it the notes.
const RECEIVED = `if (!window.__clicksSeen) return null
  return { seen: window.__clicksSeen, clicked: window.__clicksSeen.some((s) => s.type === 'click' && s.aimed),
    connected: !!window.__clickAim?.isConnected }`

// Runs a script of the notes; a page or window gone meanwhile answers null.
const ask = (driver, script, ...args) => driver.executeScript(script, ...args).catch(() => null)

// A readable line of what the page received.
export function describeSeen(seen) {
  if (!seen.length) return 'nothing'
  return seen.map((s) => `${s.type} at ${s.at} on ${s.on}${s.aimed ? '' : ' (not the element, then at ' + JSON.stringify(s.box) + ')'}`).join(', ')
}

// Aims the notes at `element` (see AIM).
export const aimClicks = (driver, element) => ask(driver, AIM, element)

// What the page received since aimClicks (see RECEIVED).
export const clicksReceived = (driver) => ask(driver, RECEIVED)

// Makes `act()` (a click or press aimed at `element`) until the page receives
// its click. The check waits a little for a click in flight: WebDriver answers
// once the page has handled the events it sent.
export async function checkedClick(driver, element, act) {
  for (let attempt = 1; ; attempt++) {
    const aimed = await aimClicks(driver, element)
    await act()
    if (!aimed || aimed.disabled) return
    let received = null
    const end = Date.now() + 2000
    for (;;) {
      received = await clicksReceived(driver)
      if (!received || received.clicked || !received.connected || Date.now() > end) break
      await new Promise((r) => setTimeout(r, 100))
    }
    if (!received || received.clicked) return
    const line = `${aimed.what} (click ${attempt} of 3, aimed at ${JSON.stringify(aimed.box)}): the page had received ${describeSeen(received.seen)}`
    if (!received.connected) {
      console.log(`# a click not received, its element gone since: ${line}`)
      return
    }
    if (attempt === 3) throw new Error(`the page never received a click on ${line}`)
    console.log(`# clicked again: ${line}`)
  }
}

// Gives every WebDriver element click the check above.
export function checkElementClicks(WebElement) {
  const click = WebElement.prototype.click
  if (click.checked) return
  WebElement.prototype.click = function () {
    return checkedClick(this.getDriver(), this, () => click.call(this))
  }
  WebElement.prototype.click.checked = true
}
